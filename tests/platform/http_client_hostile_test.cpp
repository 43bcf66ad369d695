// Servers that would hang or bloat a fetch: an endless header line, endless header lines, a header
// line every so often forever, an endless body at full speed. Each fetch ends with its own message
// within its bound, and the client's buffers never pass the caps.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>

#include "core/http_response.h"
#include "fetch_test_util.h"
#include "platform/handler_guard.h"
#include "platform/http_client.h"
#include "servers/fake_quote_server.h"

namespace twticker {
namespace {

using test::Answer;
using test::FakeQuoteServer;

// The time limit of every phase here, and the interval of the header trickle below it.
constexpr int kLimitMs = 500;
constexpr int kTrickleMs = 100;
// The endless body must end at the size cap, not at the limit: 8 MiB under a sanitizer on a
// loaded machine can take longer than half a second, so its limit leaves room for that.
constexpr int kBodyLimitMs = kLimitMs * 8;
// Generous room over a case's limit for a loaded machine that runs the suite twice at once.
constexpr int kBoundFactor = 8;

struct HostileCase {
  const char* name;
  Answer answer;
  std::string message;
  int limitMs = kLimitMs;
  friend void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }
};

const HostileCase kHostileCases[] = {
    {"EndlessHeaderLine", Answer::endlessHeaderLine(), "Response header line too long"},
    {"EndlessHeaderLines", Answer::endlessHeaderLines(), "Response header too large"},
    {"HeaderLineEveryFewMsForever", Answer::headerLineEvery(kTrickleMs),
     "Response header timed out"},
    {"EndlessBodyAtFullSpeed", Answer::endlessBody(), "Response too large", kBodyLimitMs},
};

class HostileServerTest : public ::testing::TestWithParam<HostileCase> {};

// While the fetch runs, a timer samples the client's buffers every few milliseconds.
TEST_P(HostileServerTest, FetchEndsWithItsMessageWithinItsBoundAndTheCaps) {
  FakeQuoteServer server;
  server.route("/", GetParam().answer);
  HandlerGuard guard;
  HttpClient client(guard);
  client.setTimeOut(GetParam().limitMs);
  qsizetype mostBody = 0;
  qsizetype mostHeader = 0;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    mostBody = std::max(mostBody, client.body().size());
    mostHeader = std::max(mostHeader, client.header().size());
  });
  sampler.start(2);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(fetchOutcome(client, server.port(), "/"), GetParam().message);
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(GetParam().limitMs * kBoundFactor));
  EXPECT_FALSE(client.busy());
  mostBody = std::max(mostBody, client.body().size());
  mostHeader = std::max(mostHeader, client.header().size());
  EXPECT_LE(mostBody, qsizetype(kMaxBodySize));
  EXPECT_LE(mostHeader, qsizetype(kMaxHeaderSize));
  EXPECT_EQ(client.bytesReceived(), std::uint64_t(client.body().size()));
}

INSTANTIATE_TEST_SUITE_P(Servers, HostileServerTest, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The endless body keeps exactly the cap of what arrived; the next fetch starts afresh.
TEST(HostileServerTest, EndlessBodyKeepsTheCapAndTheClientServesTheNextFetch) {
  FakeQuoteServer server;
  server.route("/endless", Answer::endlessBody());
  server.route("/page", Answer::response(200, "page"));
  HandlerGuard guard;
  HttpClient client(guard);
  client.setTimeOut(kBodyLimitMs);
  EXPECT_EQ(fetchOutcome(client, server.port(), "/endless"), "Response too large");
  EXPECT_EQ(client.body().size(), qsizetype(kMaxBodySize));
  EXPECT_EQ(fetchOutcome(client, server.port(), "/page"), "");
  EXPECT_EQ(client.body(), QByteArray("page"));
  // The process's peak resident size over this test program so far, for the record.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  ::testing::Test::RecordProperty("peak_rss_kib", std::to_string(usage.ru_maxrss));
  std::printf("peak RSS of the test process: %ld KiB\n", usage.ru_maxrss);
}

struct BodySizeCase {
  const char* name;
  std::size_t size;
  std::string message;
  friend void PrintTo(const BodySizeCase& c, std::ostream* os) { *os << c.name; }
};

class BodyCapTest : public ::testing::TestWithParam<BodySizeCase> {};

// The body cap is 8 MiB: a body of exactly that size arrives whole, one byte more fails the fetch
// with that size kept.
TEST_P(BodyCapTest, EightMiBArriveOneByteMoreFails) {
  constexpr std::size_t kEightMiB = 8 * 1024 * 1024;
  FakeQuoteServer server;
  server.route("/", Answer::response(200, std::string(GetParam().size, 'b')));
  HandlerGuard guard;
  HttpClient client(guard);
  client.setTimeOut(10000);  // far beyond the test: only the cap ends the fetch early
  EXPECT_EQ(fetchOutcome(client, server.port(), "/"), GetParam().message);
  EXPECT_EQ(client.body().size(), qsizetype(std::min(GetParam().size, kEightMiB)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, BodyCapTest,
                         ::testing::Values(BodySizeCase{"AtTheCap", 8 * 1024 * 1024, ""},
                                           BodySizeCase{"OneByteOver", 8 * 1024 * 1024 + 1,
                                                        "Response too large"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace twticker
