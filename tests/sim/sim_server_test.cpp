// quote-sim's server in this process on an ephemeral loopback port: answers, pieces, limits.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "big5/big5.h"
#include "quote-sim/site.h"
#include "site/server.h"
#include "support/loopback.h"

namespace twticker::sim {
using namespace twticker::site;
namespace {

using namespace std::chrono_literals;
using testing_support::Answer;
using testing_support::connectLoopback;
using testing_support::exchange;
using testing_support::readUntilClosed;
using testing_support::sendAll;
using testing_support::splitAnswer;

// Runs a real Server on a second thread for each test while the test thread plays the client over
// loopback sockets. SetUp hands the server an answer callback that reads m_market and a log
// callback that appends to m_log; both threads use m_log, so access goes through m_mutex. The
// server thread sits in run until TearDown writes a byte into the m_stop pipe and joins it. Tests
// read an answer until the connection closes and then look at the log.
class ServerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(m_stop), 0);
    ServerOptions options;
    // Read once here, so a derived fixture has to set m_requestLimit in its constructor; a change
    // made in a test body comes too late.
    options.requestLimit = m_requestLimit;
    options.lingerLimit = 300ms;
    m_server = std::make_unique<Server>(
        options, [this](const Request& r) { return answer(r, m_market, "12:34"); },
        [this](std::string_view line) {
          const std::lock_guard lock(m_mutex);
          m_log.emplace_back(line);
        });
    m_thread = std::thread([this] { m_server->run(m_stop[0]); });
  }

  void TearDown() override {
    ASSERT_EQ(write(m_stop[1], "s", 1), 1);
    // The join comes before the pipe is closed, because run still holds m_stop[0], and before the
    // members go, because destroying a joinable std::thread terminates the process.
    m_thread.join();
    close(m_stop[0]);
    close(m_stop[1]);
  }

  std::vector<std::string> log() {
    // Hands out a copy, so the caller can examine the lines without the lock while the server
    // thread may still append.
    const std::lock_guard lock(m_mutex);
    return m_log;
  }

  std::uint16_t port() const { return m_server->port(); }

  std::chrono::milliseconds m_requestLimit = 10s;
  Market m_market{3};
  int m_stop[2] = {-1, -1};
  std::unique_ptr<Server> m_server;
  std::thread m_thread;
  std::mutex m_mutex;
  std::vector<std::string> m_log;
};

TEST_F(ServerTest, AnswersOneRequestAndCloses) {
  const Answer a = splitAnswer(exchange(port(), "GET /q/q?s=2330 HTTP/1.0\r\nHost: x\r\n\r\n"));
  EXPECT_TRUE(a.head.starts_with("HTTP/1.0 200 OK\r\n")) << a.head;
  EXPECT_NE(a.head.find("Content-Length: " + std::to_string(a.body.size())), std::string::npos);
  EXPECT_NE(a.body.find("value=\"" + big5::encode("台積電") + "\""), std::string::npos);
  // Needs the log line to be written by the time the client sees the connection close.
  ASSERT_EQ(log().size(), 1u);
  EXPECT_TRUE(log()[0].starts_with("127.0.0.1:")) << log()[0];
  EXPECT_TRUE(
      log()[0].ends_with("\"GET /q/q?s=2330 HTTP/1.0\" 200 " + std::to_string(a.body.size())))
      << log()[0];
}

TEST_F(ServerTest, WaitsForTheWholeHead) {
  const int fd = connectLoopback(port());
  sendAll(fd, "GET /q/q?s=2317 HTTP/1.0\r\nHost: x\r\n");
  pollfd p{fd, POLLIN, 0};
  // poll gives 0 when 100 ms pass with nothing to read; an early close would count as readable too
  // and fail the check.
  EXPECT_EQ(poll(&p, 1, 100), 0) << "answered before the empty line";
  sendAll(fd, "\r\n");
  const Answer a = splitAnswer(readUntilClosed(fd, 10s));
  close(fd);
  EXPECT_TRUE(a.head.starts_with("HTTP/1.0 200 OK")) << a.head;
  EXPECT_NE(a.body.find("value=\"" + big5::encode("鴻海") + "\""), std::string::npos);
}

TEST_F(ServerTest, OversizedOrMalformedHeadGetsBadRequest) {
  // The first request is 9000 letters with no empty line, so it has to be refused for its size;
  // the second has a complete head but no valid request line.
  for (const std::string& request :
       {"GET /" + std::string(9000, 'a'), std::string("HELLO\r\n\r\n")}) {
    const Answer a = splitAnswer(exchange(port(), request));
    EXPECT_TRUE(a.head.starts_with("HTTP/1.0 400 Bad Request")) << a.head.substr(0, 40);
  }
}

class SilentClientTest : public ServerTest {
 protected:
  // The base constructor has already set 10 s, and SetUp runs after this body, so the server is
  // built with 200 ms.
  SilentClientTest() { m_requestLimit = 200ms; }
};

TEST_F(SilentClientTest, DropsAClientThatSendsNothing) {
  const int fd = connectLoopback(port());
  // An empty result means the server closed without sending a byte; had it stayed open, the helper
  // would throw after 10 s.
  EXPECT_EQ(readUntilClosed(fd, 10s), "");
  close(fd);
  ASSERT_EQ(log().size(), 1u);
  EXPECT_NE(log()[0].find("no request within the time limit"), std::string::npos) << log()[0];
}

TEST_F(ServerTest, ServesClientsInWhateverOrderTheyAsk) {
  const std::vector<std::string> codes = {"2330", "2317", "2454", "2303", "0050"};
  std::vector<int> fds;
  for (std::size_t i = 0; i < codes.size(); ++i) fds.push_back(connectLoopback(port()));
  // Counts 4, 3, 2, 1, 0: the test and the decrement are one step, since an unsigned index cannot
  // go below zero. The client that connected first asks last.
  for (std::size_t i = codes.size(); i-- > 0;) {
    sendAll(fds[i], "GET /q/q?s=" + codes[i] + " HTTP/1.0\r\n\r\n");
  }
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const Answer a = splitAnswer(readUntilClosed(fds[i], 10s));
    close(fds[i]);
    const SimulatedStock* stock = m_market.find(codes[i]);
    ASSERT_NE(stock, nullptr);
    EXPECT_NE(a.body.find("value=\"" + stock->nameBig5 + "\""), std::string::npos) << codes[i];
  }
  EXPECT_EQ(log().size(), codes.size());
}

TEST(QuoteSimServer, RefusesWhatItCannotListenOn) {
  ServerOptions bad;
  bad.bindAddress = "localhost";  // an address, not a name: no lookup is made
  EXPECT_THROW(Server(bad, nullptr, nullptr), std::system_error);
  // Stays alive to the end of the test, which keeps its port occupied for the second server. The
  // null callbacks are enough because run is not called.
  const Server first(ServerOptions{}, nullptr, nullptr);
  ServerOptions taken;
  taken.port = first.port();
  EXPECT_THROW(Server(taken, nullptr, nullptr), std::system_error);
}

}  // namespace
}  // namespace twticker::sim
