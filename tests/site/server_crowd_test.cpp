// The quote site's server against local clients that hold its places: idle ones, ones that
// trickle a byte at a time, and one more than the cap; a well-behaved client is still served.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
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

class CrowdedServer : public testing::Test {
 protected:
  void SetUp() override {
    // A thousand and more sockets of the test's own besides the server's.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, 4096));
    setrlimit(RLIMIT_NOFILE, &limit);
    ASSERT_EQ(pipe(m_stop), 0);
  }
  void start(ServerOptions options) {
    m_server = std::make_unique<Server>(
        options,
        [this](const Request& request) {
          if (request.target == "/gate") passGate();
          return Response{200, "page", true};
        },
        [this](std::string_view line) {
          const std::lock_guard lock(m_mutex);
          m_log.emplace_back(line);
        });
    m_thread = std::thread([this] { m_server->run(m_stop[0]); });
  }
  // Holds the server's thread in the handler of a request for /gate until the test opens the
  // gate (10 s at most), so that the test can line up events for the server's next turn.
  void passGate() {
    m_inGate = true;
    for (int i = 0; i < 1000 && !m_gateOpen; ++i) std::this_thread::sleep_for(10ms);
  }
  void TearDown() override {
    m_gateOpen = true;
    m_trickling = false;
    if (m_trickler.joinable()) m_trickler.join();
    if (m_thread.joinable()) {
      ASSERT_EQ(write(m_stop[1], "s", 1), 1);
      m_thread.join();
    }
    for (const int fd : m_held) close(fd);
    close(m_stop[0]);
    close(m_stop[1]);
  }
  std::size_t logged(const std::string& part) {
    const std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count_if(m_log.begin(), m_log.end(), [&](auto& line) {
      return line.find(part) != std::string::npos;
    }));
  }
  // Opens `count` connections that send nothing.
  void holdIdle(int count) {
    for (int i = 0; i < count; ++i) m_held.push_back(support::connectLoopback(m_server->port()));
  }
  // Opens `count` connections that each send a byte of a request now and then, never all of it.
  void holdTrickling(int count) {
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) fds.push_back(support::connectLoopback(m_server->port()));
    m_held.insert(m_held.end(), fds.begin(), fds.end());
    m_trickling = true;
    m_trickler = std::thread([this, fds] {
      while (m_trickling) {
        // A dropped connection fails to send; the others go on.
        for (const int fd : fds) [[maybe_unused]] auto n = send(fd, "G", 1, MSG_NOSIGNAL);
        std::this_thread::sleep_for(20ms);
      }
    });
  }
  // The process's CPU time (user and system) over `span`.
  static std::chrono::microseconds cpuOver(std::chrono::milliseconds span) {
    const auto before = support::cpuTime();
    std::this_thread::sleep_for(span);
    return support::cpuTime() - before;
  }
  std::string page() {
    return support::splitAnswer(support::exchange(m_server->port(), "GET / HTTP/1.0\r\n\r\n", 5s))
        .body;
  }

  int m_stop[2] = {-1, -1};
  std::unique_ptr<Server> m_server;
  std::thread m_thread;
  std::mutex m_mutex;
  std::vector<std::string> m_log;
  std::vector<int> m_held;
  std::atomic<bool> m_inGate{false};
  std::atomic<bool> m_gateOpen{false};
  std::atomic<bool> m_trickling{false};
  std::thread m_trickler;
};

// The time limit for a request is far off here: only the give-way rule lets the client in.
TEST_F(CrowdedServer, AWellBehavedClientIsServedPastAThousandIdleAndTwoHundredTrickling) {
  ServerOptions options;
  options.requestLimit = 60s;
  start(options);
  holdIdle(1000);
  holdTrickling(200);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(page(), "page") << "client " << i;
  EXPECT_GT(logged("no request yet, dropped for a new connection"), 1000u);
}

// A client that has had its answer and keeps its connection open gives way to a new one.
TEST_F(CrowdedServer, AnsweredClientsThatStayGiveWay) {
  ServerOptions options;
  options.requestLimit = 60s;
  options.lingerLimit = 60s;
  options.maxConnections = 2;
  start(options);
  for (int i = 0; i < 2; ++i) {
    const int fd = support::connectLoopback(m_server->port());
    m_held.push_back(fd);
    support::sendAll(fd, "GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(support::splitAnswer(support::readUntilClosed(fd, 5s)).body, "page");
  }
  EXPECT_EQ(page(), "page") << "a third client, both places lingering";
}

// The time limit for a request is the one set, not a multiple of it.
TEST_F(CrowdedServer, AClientThatSendsNothingIsDroppedAtTheRequestLimitNotLater) {
  ServerOptions options;
  options.requestLimit = 500ms;
  start(options);
  holdIdle(1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(support::readUntilClosed(m_held.front(), 5s), "");
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 450ms);
  EXPECT_LT(waited, 1500ms) << "three times the limit";
}

// The idle exit comes only with no connection open and none waiting to be taken: a client
// already in the queue when the idle time has passed is served, not reset by the exit.
TEST_F(CrowdedServer, TheIdleExitServesAClientAlreadyInTheQueue) {
  ServerOptions options;
  options.idleLimit = 100ms;
  options.lingerLimit = 100ms;
  m_server = std::make_unique<Server>(
      options,
      [](const Request&) {
        return Response{200, "page", true};
      },
      [](std::string_view) {});
  std::this_thread::sleep_for(300ms);  // idle past its limit before the loop has even started
  const int fd = support::connectLoopback(m_server->port());
  m_held.push_back(fd);
  support::sendAll(fd, "GET / HTTP/1.0\r\n\r\n");
  EXPECT_EQ(m_server->run(m_stop[0]), Server::End::Idle);
  EXPECT_EQ(support::splitAnswer(support::readUntilClosed(fd, 5s)).body, "page");
}

TEST_F(CrowdedServer, OneMoreThanTheCapTakesThePlaceOfTheOldestStillSending) {
  ServerOptions options;
  options.requestLimit = 60s;
  options.maxConnections = 4;
  start(options);
  holdIdle(4);
  const int oldest = m_held.front();
  EXPECT_EQ(page(), "page") << "the fifth client";
  EXPECT_EQ(support::readUntilClosed(oldest, 5s), "") << "the oldest gave way";
  EXPECT_EQ(logged("no request yet, dropped for a new connection"), 1u);
  // Every place taken, by connections that send nothing: the server waits, it does not spin. A
  // busy loop takes a whole core; five percent of one over the second is far from both.
  holdIdle(1);
  EXPECT_LT(cpuOver(1s), 50ms) << "CPU over a second while full";
}

// The oldest by the time it was taken gives way, not the newest. The pauses let the server take
// each connection in a turn of its own, so that their times differ; should two share a turn,
// the first taken still counts as the older.
TEST_F(CrowdedServer, TheConnectionTakenFirstGivesWayNotTheLastOne) {
  ServerOptions options;
  options.requestLimit = 60s;
  options.maxConnections = 3;
  start(options);
  for (int i = 0; i < 3; ++i) {
    holdIdle(1);
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(page(), "page") << "the fourth client";
  EXPECT_EQ(support::readUntilClosed(m_held[0], 5s), "") << "the first taken gave way";
  for (const std::size_t later : {std::size_t{1}, std::size_t{2}}) {
    support::sendAll(m_held[later], "GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(support::splitAnswer(support::readUntilClosed(m_held[later], 5s)).body, "page")
        << "connection " << later << " kept its place";
  }
}

// The oldest connection still sending gives way only when its request has not come: one whose
// request is already there, not yet read, when a new connection needs its place is answered.
TEST_F(CrowdedServer, AConnectionWhoseRequestHasComeIsAnsweredNotDroppedForANewOne) {
  ServerOptions options;
  options.requestLimit = 60s;
  options.maxConnections = 2;
  start(options);
  holdIdle(1);
  const int oldest = m_held.front();
  const int gate = support::connectLoopback(m_server->port());
  m_held.push_back(gate);
  support::sendAll(gate, "GET /gate HTTP/1.0\r\n\r\n");
  ASSERT_TRUE([this] {
    for (int i = 0; i < 1000 && !m_inGate; ++i) std::this_thread::sleep_for(10ms);
    return m_inGate.load();
  }()) << "the server's thread in the gate";
  // While the server's thread waits in the gate, the oldest sends its request and a third
  // client connects: the server's next turn finds both, with both places taken.
  support::sendAll(oldest, "GET / HTTP/1.0\r\n\r\n");
  const int newest = support::connectLoopback(m_server->port());
  m_held.push_back(newest);
  m_gateOpen = true;
  EXPECT_EQ(support::splitAnswer(support::readUntilClosed(oldest, 5s)).body, "page")
      << "the oldest, its request in, was dropped unread";
  support::sendAll(newest, "GET / HTTP/1.0\r\n\r\n");
  EXPECT_EQ(support::splitAnswer(support::readUntilClosed(newest, 5s)).body, "page");
  EXPECT_EQ(logged("no request yet, dropped"), 0u);
}

TEST_F(CrowdedServer, AClientThatTricklesIsDroppedAtTheRequestLimit) {
  ServerOptions options;
  options.requestLimit = 300ms;
  start(options);
  holdTrickling(1);
  EXPECT_EQ(support::readUntilClosed(m_held.front(), 5s), "");
  EXPECT_EQ(logged("no request within the time limit"), 1u);
}

}  // namespace
}  // namespace twticker::site
