// The fetch against the scripted quote server: the request, the body and its counts, and the
// waiting that keeps events flowing (nested fetches, a quit in flight, a client that goes away).
#include "platform/http_client.h"
#include "platform/http_request.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fetch_test_util.h"
#include "platform/handler_guard.h"
#include "servers/fake_quote_server.h"

namespace twticker {
namespace {

using test::Answer;
using test::FakeQuoteServer;

// Success cases: a generous limit and answers that come after a short delay.
constexpr int kLimitMs = 2000;
constexpr int kDelayMs = 50;

// A piece of a Big5 quote page: the bytes go through untouched.
const std::string kBig5Page =
    "<html><td class=\"stkname\">\xA5\x78\xBF\x6E\xB9\x71</td><td nowrap><b>580.00</b></td>"
    "</html>";

class HttpClientTest : public ::testing::Test {
 protected:
  HttpClientTest() { client.setTimeOut(kLimitMs); }

  std::string fetch(const std::string& path) { return fetchOutcome(client, server.port(), path); }

  FakeQuoteServer server;
  HandlerGuard guard;
  HttpClient client{guard};
};

TEST_F(HttpClientTest, SendsAnHttp10GetWithTheHostAndPort) {
  server.route("/q/q?s=2330", Answer::response(200, kBig5Page));
  ASSERT_EQ(fetch("/q/q?s=2330"), "");
  const std::vector<std::string> requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& request = requests[0];
  EXPECT_EQ(request.rfind("GET /q/q?s=2330 HTTP/1.0\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"),
            std::string::npos)
      << request;
  EXPECT_EQ(request.substr(request.size() - 4), "\r\n\r\n");
}

struct HostFieldCase {
  const char* name;
  std::string host;
  std::uint16_t port;
  std::string field;
  friend void PrintTo(const HostFieldCase& c, std::ostream* os) { *os << c.name; }
};

class HostFieldTest : public ::testing::TestWithParam<HostFieldCase> {};

// The port is named only when it is not HTTP's own; an IPv6 address stands in brackets.
TEST_P(HostFieldTest, NamesThePortOnlyWhenItIsNot80) {
  const HostFieldCase& c = GetParam();
  EXPECT_EQ(requestText(c.host, c.port, "/q/q?s=2330"),
            "GET /q/q?s=2330 HTTP/1.0\r\nHost: " + c.field +
                "\r\nAccept: */*\r\nUser-Agent: twticker\r\n\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Ports, HostFieldTest,
    ::testing::Values(HostFieldCase{"Port80", "quotes.example.com", 80, "quotes.example.com"},
                      HostFieldCase{"Port8080", "quotes.example.com", 8080,
                                    "quotes.example.com:8080"},
                      HostFieldCase{"Port8", "quotes.example.com", 8, "quotes.example.com:8"},
                      HostFieldCase{"Port443", "quotes.example.com", 443, "quotes.example.com:443"},
                      HostFieldCase{"Ipv6Port80", "::1", 80, "[::1]"},
                      HostFieldCase{"Ipv6Port8080", "::1", 8080, "[::1]:8080"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, ReturnsTheRawBodyWithItsCounts) {
  server.route("/q/q?s=2330", Answer().pause(kDelayMs).then(Answer::response(200, kBig5Page)));
  ASSERT_EQ(fetch("/q/q?s=2330"), "");
  EXPECT_FALSE(client.busy());
  EXPECT_EQ(client.body().toStdString(), kBig5Page);
  EXPECT_EQ(client.bytesReceived(), kBig5Page.size());
  EXPECT_EQ(client.bytesTotal(), kBig5Page.size());
  EXPECT_TRUE(client.header().startsWith("HTTP/1.0 200 OK\r\n"));
  EXPECT_TRUE(client.header().contains("Content-Length: "));
}

TEST_F(HttpClientTest, ErrorPageBodyIsReturnedLikeAnyOther) {
  server.setDefault(Answer::notFound());
  ASSERT_EQ(fetch("/q/q?s=9999"), "");
  EXPECT_TRUE(client.body().startsWith("<html>"));
  EXPECT_TRUE(client.body().contains("404 Not Found"));
  EXPECT_EQ(client.bytesReceived(), std::uint64_t(client.body().size()));
}

struct EmptyAnswerCase {
  const char* name;
  Answer answer;
  friend void PrintTo(const EmptyAnswerCase& c, std::ostream* os) { *os << c.name; }
};

class EmptyAnswerTest : public HttpClientTest,
                        public ::testing::WithParamInterface<EmptyAnswerCase> {};

// No body bytes is no error; the body of the previous fetch does not survive it.
TEST_P(EmptyAnswerTest, GivesNoBodyAndNoError) {
  server.route("/full", Answer::response(200, kBig5Page));
  ASSERT_EQ(fetch("/full"), "");
  server.route("/empty", GetParam().answer);
  EXPECT_EQ(fetch("/empty"), "");
  EXPECT_TRUE(client.body().isEmpty());
  EXPECT_EQ(client.bytesReceived(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, EmptyAnswerTest,
    ::testing::Values(EmptyAnswerCase{"EmptyBody", Answer::response(200, "")},
                      EmptyAnswerCase{"HeaderThenClose", Answer().send(Answer::head(200, 0))},
                      EmptyAnswerCase{"HalfAHeaderThenClose", Answer().send("HTTP/1.0 200 OK\r\n")},
                      EmptyAnswerCase{"CloseAtOnce", Answer()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, ReadsUntilTheCloseWhateverContentLengthSays) {
  server.route("/longer", Answer::response(200, "short", {"Content-Length: 5000"}));
  ASSERT_EQ(fetch("/longer"), "");
  EXPECT_EQ(client.body(), QByteArray("short"));
  EXPECT_EQ(client.bytesReceived(), 5u);
  EXPECT_EQ(client.bytesTotal(), 5000u);

  server.route("/shorter", Answer::response(200, "0123456789", {"Content-Length: 3"}));
  ASSERT_EQ(fetch("/shorter"), "");
  EXPECT_EQ(client.body(), QByteArray("0123456789"));
  EXPECT_EQ(client.bytesTotal(), 3u);

  server.route("/none", Answer().send("HTTP/1.0 200 OK\r\n\r\nno length"));
  ASSERT_EQ(fetch("/none"), "");
  EXPECT_EQ(client.body(), QByteArray("no length"));
  EXPECT_EQ(client.bytesTotal(), 0u);
}

TEST_F(HttpClientTest, BodyInPiecesWithinTheLimitIsComplete) {
  server.route("/", Answer::inPieces({"<html>", "\xBA\xA6", ":   ", "12.34", "</html>"}, 60));
  ASSERT_EQ(fetch("/"), "");
  EXPECT_EQ(client.body(), QByteArray("<html>\xBA\xA6:   12.34</html>"));
  EXPECT_EQ(client.bytesReceived(), 24u);
}

TEST_F(HttpClientTest, AboutToSendComesBeforeAnyNetworkActivityWithThePreviousCounts) {
  server.route("/first", Answer::response(200, "abc", {"Content-Length: 7"}));
  server.route("/second", Answer::response(200, "defgh"));
  int lookups = 0;
  const Resolver system = systemResolver();
  client.setResolver([&](const std::string& host, auto done) {
    ++lookups;
    system(host, std::move(done));
  });
  ASSERT_EQ(fetch("/first"), "");

  struct Seen {
    std::uint64_t received, total;
    int lookups, connections;
    bool busy;
  };
  std::vector<Seen> seen;
  QObject::connect(&client, &HttpClient::aboutToSend, [&] {
    seen.push_back({client.bytesReceived(), client.bytesTotal(), lookups, server.connections(),
                    client.busy()});
  });
  ASSERT_EQ(fetch("/second"), "");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].received, 3u);
  EXPECT_EQ(seen[0].total, 7u);
  EXPECT_EQ(seen[0].lookups, 1);
  EXPECT_EQ(seen[0].connections, 1);
  EXPECT_TRUE(seen[0].busy);
  EXPECT_EQ(client.bytesReceived(), 5u);
  EXPECT_EQ(lookups, 2);
}

// Fetch A waits on a slow route; a tick that falls due meanwhile runs fetch B to its end inside
// A's wait. A's answer arrives while B waits, so A is complete when B is done and does not fail
// its limit, although B took far longer than that limit.
TEST_F(HttpClientTest, NestedFetchRunsToItsEndInsideTheWaitingOne) {
  server.route("/a", Answer().pause(kDelayMs).then(Answer::response(200, "page A")));
  server.route("/b", Answer().pause(2000).then(Answer::response(200, "page B")));
  client.setTimeOut(1000);
  HttpClient other(guard);
  other.setTimeOut(5000);
  std::vector<std::string> events;
  QTimer tick;
  tick.setSingleShot(true);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    events.push_back("B starts, A busy: " + std::to_string(client.busy()));
    events.push_back("B: " + fetchOutcome(other, server.port(), "/b"));
  });
  tick.start(0);
  events.push_back("A: " + fetch("/a"));
  EXPECT_EQ(events, (std::vector<std::string>{"B starts, A busy: 1", "B: ", "A: "}));
  EXPECT_EQ(client.body(), QByteArray("page A"));
  EXPECT_EQ(other.body(), QByteArray("page B"));
}

TEST_F(HttpClientTest, SecondGetOnABusyClientThrowsAndLeavesTheFetchAlone) {
  server.route("/slow", Answer().pause(200).then(Answer::response(200, "slow page")));
  std::string nested = "not run";
  QTimer tick;
  tick.setSingleShot(true);
  QObject::connect(&tick, &QTimer::timeout, [&] { nested = fetch("/slow"); });
  tick.start(0);
  EXPECT_EQ(fetch("/slow"), "");
  EXPECT_EQ(nested.rfind("other: ", 0), 0u) << nested;
  EXPECT_EQ(client.body(), QByteArray("slow page"));
  EXPECT_EQ(server.requests().size(), 1u);
}

// A quit taken while the fetch waits ends neither the fetch nor makes it spin: it completes, and
// then the main loop ends.
TEST_F(HttpClientTest, QuitDuringAFetchLetsItComplete) {
  constexpr int kAnswerMs = 600;
  server.route("/slow", Answer().pause(kAnswerMs).then(Answer::response(200, "late page")));
  std::string outcome = "not run";
  bool busyAtQuit = false;
  double wallSeconds = 0;
  // Each pass of the event loop wakes the dispatcher once. A wait that sleeps passes only for the
  // few events that come; a spinning one passes thousands of times, however little CPU it gets.
  int wakeUps = 0;
  int wakeUpsInTheFetch = 0;
  // The quit comes from the fetch's own wait: a zero timer armed as the request goes out.
  QTimer quit;
  quit.setSingleShot(true);
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &quit,
                   [&] { ++wakeUps; });
  QObject::connect(&client, &HttpClient::aboutToSend, [&] { quit.start(0); });
  QObject::connect(&quit, &QTimer::timeout, [&] {
    busyAtQuit = client.busy();
    QCoreApplication::quit();
  });
  QTimer start;
  start.setSingleShot(true);
  QObject::connect(&start, &QTimer::timeout, [&] {
    const int wakeUps0 = wakeUps;
    const auto wall0 = std::chrono::steady_clock::now();
    outcome = fetch("/slow");
    wakeUpsInTheFetch = wakeUps - wakeUps0;
    wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  watchdog.start(10000);
  start.start(0);
  EXPECT_EQ(QCoreApplication::exec(), 0);  // ended by the quit, after the fetch
  EXPECT_TRUE(busyAtQuit);
  EXPECT_EQ(outcome, "");
  EXPECT_EQ(client.body(), QByteArray("late page"));
  // The answer cannot come sooner than the server's pause; the bound leaves room below it.
  EXPECT_GE(wallSeconds, 0.5) << "the fetch returned before the server answered";
  EXPECT_LT(wakeUpsInTheFetch, 100) << "the wait should sleep, not spin";
}

struct StallCase {
  const char* name;
  Answer answer;
  QByteArray bodyBeforeTheStall;
  friend void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }
};

// The quit the end posts goes with the test's guard.
class EndDuringAStallTest : public HttpClientTest,
                            public ::testing::WithParamInterface<StallCase> {};

// The program is asked to end while the server sends nothing more: the fetch gives up at once, as
// abandoned, whatever arrived, and is never taken for a complete answer.
TEST_P(EndDuringAStallTest, FetchGivesUpAsAbandoned) {
  const StallCase& c = GetParam();
  server.route("/stalls", c.answer);
  client.setTimeOut(10000);  // far beyond the test: only the end can stop the fetch
  // The end is asked once the server has the request and the client all that will come; a tick
  // after that is the fetch still waiting.
  int ticksAfterTheEnd = 0;
  QTimer asker;
  QObject::connect(&asker, &QTimer::timeout, [&] {
    if (guard.applicationEndRequested()) {
      ++ticksAfterTheEnd;
    } else if (server.requests().size() == 1 && client.body() == c.bodyBeforeTheStall) {
      guard.requestApplicationEnd();
    }
  });
  asker.start(10);
  std::string outcome;
  try {
    client.get("127.0.0.1", server.port(), "/stalls");
    outcome = "returned as a success";
  } catch (const FetchAbandoned&) {
    outcome = "abandoned";
  } catch (const FetchError& e) {
    outcome = std::string("failed: ") + e.what();
  }
  EXPECT_EQ(outcome, "abandoned");
  EXPECT_EQ(ticksAfterTheEnd, 0) << "the fetch waited on after the end";
  EXPECT_FALSE(client.busy());
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, EndDuringAStallTest,
    ::testing::Values(
        StallCase{"NoAnswerAtAll", Answer().stall(), ""},
        StallCase{"InsideTheHeader", Answer().send("HTTP/1.0 200 OK\r\nContent-Ty").stall(), ""},
        StallCase{"InsideTheBody", Answer().send(Answer::head(200, 100) + "<html>").stall(),
                  "<html>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Sockets of this process whose far end is 127.0.0.1:port (clientSide) or whose near end is that
// port (serverSide, listening sockets left out).
int loopbackSockets(std::uint16_t port, bool clientSide) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_in near{};
    sockaddr_in far{};
    socklen_t nearSize = sizeof near;
    socklen_t farSize = sizeof far;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&near), &nearSize) != 0 ||
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&far), &farSize) != 0 ||
        near.sin_family != AF_INET) {
      continue;
    }
    const sockaddr_in& end = clientSide ? far : near;
    if (ntohs(end.sin_port) == port) ++count;
  }
  return count;
}

// The client goes while its fetch waits: the fetch fails with the abort, the connection closes
// with the client, and the server's later answer finds nothing to call back.
TEST_F(HttpClientTest, ClientDestroyedWhileItsFetchWaits) {
  server.route("/slow", Answer().pause(1000).then(Answer::response(200, "page")));
  auto doomed = std::make_unique<HttpClient>(guard);
  int openBefore = -1;
  int openAfter = -1;
  QTimer shutdown;
  shutdown.setSingleShot(true);
  QObject::connect(&shutdown, &QTimer::timeout, [&] {
    openBefore = loopbackSockets(server.port(), true);
    doomed.reset();
    openAfter = loopbackSockets(server.port(), true);
  });
  shutdown.start(100);
  EXPECT_EQ(fetchOutcome(*doomed, server.port(), "/slow"),
            "10053:Software caused connection abort");
  EXPECT_EQ(doomed, nullptr);
  EXPECT_EQ(openBefore, 1) << "the fetch's connection, seen while it waits";
  EXPECT_EQ(openAfter, 0) << "the connection outlived its client";

  // The server answers into the closed connection and closes its end; events keep flowing
  // meanwhile, and nothing of the fetch is left to run (a sanitizer build would see it).
  QTimer giveUp;
  giveUp.setSingleShot(true);
  giveUp.start(5000);
  QTimer look;  // wakes the wait to look again
  look.start(20);
  while (loopbackSockets(server.port(), false) > 0 && giveUp.isActive()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  EXPECT_EQ(loopbackSockets(server.port(), false), 0) << "the server never finished its answer";
  EXPECT_EQ(loopbackSockets(server.port(), true), 0);
}

}  // namespace
}  // namespace twticker
