// The shared server's hold: a request its readiness check holds back is answered when the wake
// pipe says so, or at the hold limit; a client that hangs up while held is let go.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "loopback.h"
#include "quote-site/server.h"

namespace twticker::site {
namespace {

using namespace std::chrono_literals;
namespace support = sim::testing_support;

class HeldServer : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe2(m_stop, O_CLOEXEC | O_NONBLOCK), 0);
    ASSERT_EQ(pipe2(m_wake, O_CLOEXEC | O_NONBLOCK), 0);
  }
  void start(std::chrono::milliseconds holdLimit) {
    ServerOptions options;
    options.holdLimit = holdLimit;
    m_server = std::make_unique<Server>(
        options,
        [this](const Request&) {
          return Response{200, m_ready ? "fresh" : "stale", true};
        },
        [](std::string_view) {}, [this](const Request&) { return m_ready.load(); });
    m_thread = std::thread([this] { m_server->run(m_stop[0], m_wake[0]); });
  }
  void TearDown() override {
    if (m_thread.joinable()) {
      [[maybe_unused]] const ssize_t n = write(m_stop[1], "s", 1);
      m_thread.join();
    }
    for (const int fd : {m_stop[0], m_stop[1], m_wake[0], m_wake[1]}) close(fd);
  }
  std::string body(std::chrono::milliseconds limit = 10s) {
    return support::splitAnswer(
               support::exchange(m_server->port(), "GET / HTTP/1.0\r\n\r\n", limit))
        .body;
  }

  int m_stop[2] = {-1, -1};
  int m_wake[2] = {-1, -1};
  std::atomic<bool> m_ready{false};
  std::unique_ptr<Server> m_server;
  std::thread m_thread;
};

TEST_F(HeldServer, AnswersWhenWokenAndReady) {
  start(60s);
  std::thread later([this] {
    // A wake while still not ready leaves the request held.
    std::this_thread::sleep_for(100ms);
    [[maybe_unused]] ssize_t n = write(m_wake[1], "w", 1);
    std::this_thread::sleep_for(100ms);
    m_ready = true;
    n = write(m_wake[1], "w", 1);
  });
  EXPECT_EQ(body(), "fresh") << "far before the hold limit of a minute";
  later.join();
}

TEST_F(HeldServer, AnswersAtTheHoldLimitWhenNeverReady) {
  start(200ms);
  EXPECT_EQ(body(), "stale");
}

TEST_F(HeldServer, LetsGoOfAClientThatHangsUpWhileHeld) {
  start(60s);
  const int fd = support::connectLoopback(m_server->port());
  support::sendAll(fd, "GET / HTTP/1.0\r\n\r\n");
  close(fd);
  // The server goes on serving; the next one gets its answer once ready.
  m_ready = true;
  EXPECT_EQ(body(), "fresh");
}

}  // namespace
}  // namespace twticker::site
