// The fetch against the scripted quote server: the request, the body and its counts, and the
// waiting that keeps events flowing (nested fetches, a quit in flight, a client that goes away).
#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fetch_test_util.h"
#include "support/fake_quote_server.h"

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
  HttpClient client;
};

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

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
  server.route("/b", Answer().pause(1200).then(Answer::response(200, "page B")));
  client.setTimeOut(500);
  HttpClient other;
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
  server.route("/slow", Answer().pause(400).then(Answer::response(200, "late page")));
  std::string outcome = "not run";
  double cpuSeconds = 0;
  double wallSeconds = 0;
  QTimer start;
  start.setSingleShot(true);
  QTimer quit;
  quit.setSingleShot(true);
  QObject::connect(&quit, &QTimer::timeout, [] { QCoreApplication::quit(); });
  QObject::connect(&start, &QTimer::timeout, [&] {
    quit.start(50);
    const double cpu0 = threadCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    outcome = fetch("/slow");
    cpuSeconds = threadCpuSeconds() - cpu0;
    wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  watchdog.start(10000);
  start.start(0);
  EXPECT_EQ(QCoreApplication::exec(), 0);  // ended by the quit, after the fetch
  EXPECT_EQ(outcome, "");
  EXPECT_EQ(client.body(), QByteArray("late page"));
  EXPECT_GE(wallSeconds, 0.4);
  EXPECT_LT(cpuSeconds, wallSeconds / 4) << "the wait should sleep, not spin";
}

TEST_F(HttpClientTest, ClientDestroyedWhileItsFetchWaits) {
  server.route("/slow", Answer().pause(300).then(Answer::response(200, "page")));
  auto doomed = std::make_unique<HttpClient>();
  QTimer shutdown;
  shutdown.setSingleShot(true);
  QObject::connect(&shutdown, &QTimer::timeout, [&] { doomed.reset(); });
  shutdown.start(100);
  EXPECT_EQ(fetchOutcome(*doomed, server.port(), "/slow"),
            "10053:Software caused connection abort");
  EXPECT_EQ(doomed, nullptr);
  // The server's answer finds the connection closed; nothing is left to call back.
  QTimer settle;
  settle.setSingleShot(true);
  settle.start(400);
  while (settle.isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace
}  // namespace twticker
