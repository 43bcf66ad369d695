// The shared server's hold: a request its readiness check holds back is answered when the wake
// pipe says so, or at the hold limit; a client that hangs up while held is let go.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "site/server.h"
#include "support/loopback.h"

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
        [this](std::string_view line) {
          const std::lock_guard lock(m_mutex);
          m_log.emplace_back(line);
        },
        [this](const Request&) {
          ++m_asked;
          return m_ready.load();
        });
    m_thread = std::thread([this] { m_server->run(m_stop[0], m_wake[0]); });
  }
  void TearDown() override {
    if (m_thread.joinable()) {
      [[maybe_unused]] const ssize_t n = write(m_stop[1], "s", 1);
      m_thread.join();
    }
    for (const int fd : {m_stop[0], m_stop[1], m_wake[0], m_wake[1]}) close(fd);
  }
  std::size_t logged(const std::string& part) {
    const std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count_if(m_log.begin(), m_log.end(), [&](auto& line) {
      return line.find(part) != std::string::npos;
    }));
  }
  // Waits (checking every 10 ms, 10 s at most) until `done` holds; returns whether it does.
  static bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(10ms);
    return done();
  }
  void wake() { ASSERT_EQ(write(m_wake[1], "w", 1), 1); }
  std::string body(std::chrono::milliseconds limit = 10s) {
    return support::splitAnswer(
               support::exchange(m_server->port(), "GET / HTTP/1.0\r\n\r\n", limit))
        .body;
  }

  int m_stop[2] = {-1, -1};
  int m_wake[2] = {-1, -1};
  std::atomic<bool> m_ready{false};
  std::atomic<int> m_asked{0};  // readiness checks so far
  std::mutex m_mutex;
  std::vector<std::string> m_log;
  std::unique_ptr<Server> m_server;
  std::thread m_thread;
};

TEST_F(HeldServer, AnswersWhenWokenAndReady) {
  start(60s);
  const int fd = support::connectLoopback(m_server->port());
  support::sendAll(fd, "GET / HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(eventually([this] { return m_asked >= 1; })) << "held";
  // A wake while still not ready leaves the request held.
  wake();
  ASSERT_TRUE(eventually([this] { return m_asked >= 2; })) << "asked again at the wake";
  pollfd p{fd, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 0) << "answered while not ready";
  m_ready = true;
  wake();
  EXPECT_EQ(support::splitAnswer(support::readUntilClosed(fd, 10s)).body, "fresh")
      << "far before the hold limit of a minute";
  close(fd);
}

TEST_F(HeldServer, AnswersAtTheHoldLimitWhenNeverReady) {
  start(200ms);
  EXPECT_EQ(body(), "stale");
}

// A client that sends its request and closes while the answer is held is let go at once, not
// kept to the hold limit and then logged as answered.
TEST_F(HeldServer, LetsGoOfAClientThatHangsUpWhileHeld) {
  start(60s);
  const int fd = support::connectLoopback(m_server->port());
  support::sendAll(fd, "GET /gone HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(eventually([this] { return m_asked >= 1; })) << "held";
  close(fd);
  EXPECT_TRUE(eventually([this] { return logged("went away while its answer was held") == 1; }));
  // The server goes on serving; the next one gets its answer once ready, and only it is logged.
  m_ready = true;
  wake();
  EXPECT_EQ(body(), "fresh");
  EXPECT_EQ(logged("\"GET /gone HTTP/1.0\" 200"), 0u);
}

}  // namespace
}  // namespace twticker::site
