// The shared server's hold: a request its readiness check holds back is answered when the wake
// pipe says so, or at the hold limit; a client that hangs up while held is let go; held
// connections at the limit of places or of descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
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
    start(options);
  }
  void start(const ServerOptions& options) {
    m_server = std::make_unique<Server>(
        options,
        [this](const Request&) {
          return Response{200, m_ready ? "fresh" : "stale", true};
        },
        [this](std::string_view line) {
          const std::lock_guard lock(m_mutex);
          m_log.emplace_back(line);
        },
        [this](const Request& request) {
          ++m_asked;
          return m_ready.load() || request.target == "/ready";
        });
    m_thread = std::thread([this] { m_server->run(m_stop[0], m_wake[0]); });
  }
  void stop() {
    if (m_thread.joinable()) {
      [[maybe_unused]] const ssize_t n = write(m_stop[1], "s", 1);
      m_thread.join();
    }
  }
  // A connection that has sent `target`'s request and is held (the check has seen it).
  int held(const std::string& target) {
    const int asked = m_asked;
    const int fd = support::connectLoopback(m_server->port());
    support::sendAll(fd, "GET " + target + " HTTP/1.0\r\n\r\n");
    EXPECT_TRUE(eventually([&] { return m_asked > asked; })) << target;
    m_open.push_back(fd);
    return fd;
  }
  static bool answered(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
  }
  void TearDown() override {
    for (const int fd : m_open) close(fd);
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
  std::vector<int> m_open;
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

// A client that sends its request and hangs up (a reset: a plain close reads the same as a
// half-close, below) while the answer is held is let go at once, not kept to the hold limit and
// then logged as answered.
TEST_F(HeldServer, LetsGoOfAClientThatHangsUpWhileHeld) {
  start(60s);
  const int fd = support::connectLoopback(m_server->port());
  support::sendAll(fd, "GET /gone HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(eventually([this] { return m_asked >= 1; })) << "held";
  const linger reset{1, 0};
  ASSERT_EQ(setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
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

namespace twticker::site {
namespace {

// A client that shuts its side for writing after its request still reads: it gets its answer,
// as it stands, at once rather than at the hold limit (a minute here).
TEST_F(HeldServer, AClientThatHalfClosesGetsItsAnswer) {
  start(60s);
  const int fd = held("/half");
  ASSERT_EQ(shutdown(fd, SHUT_WR), 0);
  EXPECT_EQ(support::splitAnswer(support::readUntilClosed(fd, 10s)).body, "stale");
}

// At the stop every held client gets the page as it stands, not a closed connection.
TEST_F(HeldServer, HeldClientsGetAPageAtTheStop) {
  start(60s);
  const int first = held("/one");
  const int second = held("/two");
  stop();
  EXPECT_EQ(support::splitAnswer(support::readUntilClosed(first, 10s)).body, "stale");
  EXPECT_EQ(support::splitAnswer(support::readUntilClosed(second, 10s)).body, "stale");
}

// Held requests for one path take a few places at most: one more has the oldest of them
// answered at once; another path's held requests are left alone.
TEST_F(HeldServer, OneMoreHeldForAPathAnswersTheOldestOfThatPath) {
  ServerOptions options;
  options.holdLimit = 60s;
  options.maxHeldPerPath = 2;
  start(options);
  const int home = held("/");
  const int oldest = held("/q/q?s=1");
  const int second = held("/q/q?s=2");
  EXPECT_FALSE(answered(oldest));
  held("/q/q?s=3");
  EXPECT_EQ(support::splitAnswer(support::readUntilClosed(oldest, 10s)).body, "stale");
  EXPECT_FALSE(answered(second));
  EXPECT_FALSE(answered(home));
}

// Every place held: a new client still gets in (the listening socket is polled), the oldest held
// gives way with its answer, and the full server idles rather than spins.
TEST_F(HeldServer, HeldConnectionsCannotBlockTheDoor) {
  ServerOptions options;
  options.holdLimit = 60s;
  options.maxConnections = 8;
  options.maxHeldPerPath = 8;
  start(options);
  std::vector<int> fds;
  for (int i = 0; i < 8; ++i) fds.push_back(held("/q/q?s=" + std::to_string(i)));
  const auto before = support::cpuTime();
  std::this_thread::sleep_for(1s);
  // A busy loop takes a whole core; an idle server next to nothing. Five percent is far from both.
  EXPECT_LT(support::cpuTime() - before, 50ms) << "CPU over a second with every place held";
  EXPECT_EQ(
      support::splitAnswer(support::exchange(m_server->port(), "GET /ready HTTP/1.0\r\n\r\n", 10s))
          .body,
      "stale");
  EXPECT_EQ(support::splitAnswer(support::readUntilClosed(fds.front(), 10s)).body, "stale")
      << "the oldest held gave way";
  EXPECT_FALSE(answered(fds.back()));
}

}  // namespace
}  // namespace twticker::site

namespace twticker::site {
namespace {

// The idle time counts from the last moment a client was there, not from its arrival: a client
// held longer than the idle time is not followed at once by the idle exit.
TEST_F(HeldServer, TheIdleTimeCountsFromTheLastClientNotItsArrival) {
  ServerOptions options;
  options.holdLimit = 600ms;
  options.idleLimit = 300ms;
  start(options);
  EXPECT_EQ(body(), "stale") << "held to its limit, twice the idle time";
  const auto answered = std::chrono::steady_clock::now();
  m_thread.join();
  EXPECT_GE(std::chrono::steady_clock::now() - answered, 250ms) << "ended before its idle time";
}

}  // namespace
}  // namespace twticker::site

namespace twticker::site {
namespace {

// Lowers this process's limit of open descriptors so that exactly `room` more can be opened, and
// raises it back at the end of the scope.
class DescriptorRoom {
 public:
  explicit DescriptorRoom(int room) {
    getrlimit(RLIMIT_NOFILE, &m_saved);
    int free = 0;
    int limit = 0;
    for (; free < room; ++limit) {
      if (fcntl(limit, F_GETFD) < 0) ++free;
    }
    rlimit lowered = m_saved;
    lowered.rlim_cur = static_cast<rlim_t>(limit);
    m_lowered = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~DescriptorRoom() { setrlimit(RLIMIT_NOFILE, &m_saved); }
  DescriptorRoom(const DescriptorRoom&) = delete;
  DescriptorRoom& operator=(const DescriptorRoom&) = delete;
  bool lowered() const { return m_lowered; }

 private:
  rlimit m_saved{};
  bool m_lowered = false;
};

// Descriptors open in this process (among the first thousand).
int openDescriptors() {
  int open = 0;
  for (int fd = 0; fd < 1024; ++fd) open += fcntl(fd, F_GETFD) >= 0 ? 1 : 0;
  return open;
}

bool connectTo(int fd, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// At the limit of open descriptors with every connection held (none can give way), a client in
// the queue waits: the server pauses its accepting instead of spinning on a queue it cannot take,
// and takes the client as soon as a descriptor is free again.
TEST_F(HeldServer, AtTheDescriptorLimitItNeitherSpinsNorStops) {
  constexpr int kHeld = 3;
  ServerOptions options;
  options.holdLimit = 60s;
  start(options);
  // A page first: a sanitizer's first look at a type may want descriptors of its own. Its
  // connection is closed on both sides before the room is counted.
  const int openBefore = openDescriptors();
  ASSERT_EQ(
      support::splitAnswer(support::exchange(m_server->port(), "GET /ready HTTP/1.0\r\n\r\n")).body,
      "stale");
  ASSERT_TRUE(eventually([&] { return openDescriptors() == openBefore; }));
  // The clients' sockets are made while there is room; then the server has room for the held
  // ones' connections and no more.
  std::vector<int> clients;
  for (int i = 0; i <= kHeld; ++i) {
    clients.push_back(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_GE(clients.back(), 0);
    m_open.push_back(clients.back());
  }
  const DescriptorRoom room(kHeld);
  ASSERT_TRUE(room.lowered());
  for (int i = 0; i < kHeld; ++i) {
    const int asked = m_asked;
    ASSERT_TRUE(connectTo(clients[i], m_server->port()));
    support::sendAll(clients[i], "GET /q/q?s=" + std::to_string(i) + " HTTP/1.0\r\n\r\n");
    ASSERT_TRUE(eventually([&] { return m_asked > asked; })) << "held " << i;
  }
  const int queued = clients.back();
  ASSERT_TRUE(connectTo(queued, m_server->port()));
  support::sendAll(queued, "GET /ready HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(eventually([this] { return logged("at the limit of open descriptors") == 1; }));
  // A busy loop takes a whole core; a server that waits, about nothing (ten pauses' ends a
  // second). Five percent of a core over a second is far from both, even on a loaded machine.
  const auto before = support::cpuTime();
  std::this_thread::sleep_for(1s);
  EXPECT_LT(support::cpuTime() - before, 50ms) << "CPU over a second at the descriptor limit";
  EXPECT_FALSE(answered(queued));
  // The held are answered and hang up: their descriptors come free, and the queued client is
  // served.
  m_ready = true;
  wake();
  for (int i = 0; i < kHeld; ++i) {
    EXPECT_EQ(support::splitAnswer(support::readUntilClosed(clients[i], 10s)).body, "fresh");
    std::ranges::replace(m_open, clients[i], -1);
    close(clients[i]);
  }
  EXPECT_EQ(support::splitAnswer(support::readUntilClosed(queued, 10s)).body, "fresh");
  EXPECT_EQ(logged("below the limit of open descriptors again"), 1u);
  EXPECT_EQ(logged("dropped at the descriptor limit"), 0u) << "none had to give way";
}

}  // namespace
}  // namespace twticker::site

namespace twticker::site {
namespace {

// Room for one connection only: the server takes it with its last descriptor, and its next look
// at the queue fails at the limit with nothing there. The connection just taken, its request
// still on its way, keeps its place and is answered once the request comes.
TEST_F(HeldServer, AtTheDescriptorLimitWithNothingQueuedTheLastConnectionTakenStays) {
  start(ServerOptions{});
  const int openBefore = openDescriptors();
  ASSERT_EQ(
      support::splitAnswer(support::exchange(m_server->port(), "GET /ready HTTP/1.0\r\n\r\n")).body,
      "stale");
  ASSERT_TRUE(eventually([&] { return openDescriptors() == openBefore; }));
  const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(client, 0);
  m_open.push_back(client);
  const DescriptorRoom room(1);
  ASSERT_TRUE(room.lowered());
  ASSERT_TRUE(connectTo(client, m_server->port()));
  // Taken (one more descriptor open here), or dropped at once: either way the request is sent
  // only after the server has looked at the queue again.
  ASSERT_TRUE(eventually([&] {
    return openDescriptors() > openBefore + 1 || logged("dropped at the descriptor limit") > 0;
  }));
  support::sendAll(client, "GET /ready HTTP/1.0\r\n\r\n");
  EXPECT_EQ(support::splitAnswer(support::readUntilClosed(client, 10s)).body, "stale");
  EXPECT_EQ(logged("dropped at the descriptor limit"), 0u);
}

}  // namespace
}  // namespace twticker::site
