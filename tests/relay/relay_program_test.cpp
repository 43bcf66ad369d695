// The real quote-relay against a fake of the exchange's service on loopback: the pace under
// seven busy clients (HTTP and HTTPS), faults of the service, incomplete answers, unknown codes,
// bad entries, many codes, a lost session, clients' bad codes and requests, SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "big5/big5.h"
#include "relay_fixture.h"
#include "support/loopback.h"

namespace twticker::relay {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;

// "查無此股票資料" in Big5: the no-such-stock page.
// What the relay's page says where the price stands, when it has no quote to give.
const std::string kUnknown = big5::encode("查無");
const std::string kOffline = big5::encode("離線");
const std::string kWaiting = big5::encode("稍候");

// The price cell of a quote-shaped page.
std::string priceCell(const std::string& page) {
  const std::string marker = "nowrap><b>";
  const std::size_t at = page.find(marker);
  if (at == std::string::npos) return {};
  const std::size_t start = at + marker.size();
  return page.substr(start, page.find('<', start) - start);
}

std::string stkname(const std::string& utf8Name) {
  return "name=\"stkname\" value=\"" + big5::encode(utf8Name) + "\"";
}

// The fake's requests may reach it a little later than the relay sent them, each by its own
// delay; a fourth request is allowed this much short of a full window after the first.
constexpr double kArrivalSlack = 0.5;

void expectAtMostThreeInAnyWindow(const std::vector<UpstreamRequest>& requests) {
  ASSERT_GE(requests.size(), 4u);
  for (std::size_t i = 3; i < requests.size(); ++i) {
    EXPECT_GE(requests[i].at - requests[i - 3].at, 5.0 - kArrivalSlack)
        << "requests " << i - 3 << " to " << i << " within one window";
  }
}

// Each query carries the index and fifty codes at most (each on both exchanges while new), with
// the session cookie from the second on (the first goes without; the fake wants a session).
// Returns every channel asked for.
std::set<std::string> expectQueriesOfFiftyCodesAtMost(
    const std::vector<UpstreamRequest>& requests) {
  std::set<std::string> carried;
  int queries = 0;
  for (const UpstreamRequest& r : requests) {
    if (r.path != "/stock/api/getStockInfo.jsp") continue;
    ++queries;
    EXPECT_EQ(r.cookie, queries == 1 ? "" : "JSESSIONID=FAKE0123456789");
    const std::set<std::string> channels(r.channels.begin(), r.channels.end());
    EXPECT_TRUE(channels.contains("tse_t00.tw"));
    EXPECT_LE(channels.size(), 101u) << "at " << r.at;
    carried.insert(channels.begin(), channels.end());
  }
  EXPECT_GE(queries, 3) << "the relay kept asking";
  return carried;
}

class RelayPace : public testing::TestWithParam<bool> {};

TEST_P(RelayPace, SevenClientsEveryTenthOfASecondForTwentySeconds) {
  TempFolder folder;
  FakeUpstream upstream(folder, GetParam());
  upstream.control("session=needed");
  // The refresh of trading hours whatever the time of day.
  std::vector<std::string> args = {"--upstream", upstream.baseUrl(),       "--codes",
                                   "2330",       "--off-hours-refresh-ms", "5000"};
  if (GetParam()) args.insert(args.end(), {"--ca-file", upstream.certificate()});
  RelayProcess relay(folder, args);

  // Each client asks for its own new code every second and an old one in between: the relay
  // always has a code waiting for its first answer and would ask at once if it could.
  std::atomic<int> quotePages{0};
  std::atomic<int> wrongPages{0};
  std::atomic<int> slowKnownPages{0};  // the known code's pages that took a second or more
  std::mutex askedMutex;
  std::set<std::string> askedEarly;  // new codes asked for at least 8 s before the end
  std::vector<std::thread> clients;
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + 20s;
  for (int client = 0; client < 7; ++client) {
    clients.emplace_back([&, client] {
      for (int turn = 0; std::chrono::steady_clock::now() < end; ++turn) {
        const auto second = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::steady_clock::now() - start);
        const std::string code = std::to_string(1000 + client * 100 + second.count());
        if (turn % 2 == 0 && second < 12s) {
          const std::lock_guard lock(askedMutex);
          askedEarly.insert(code);
        }
        const std::string asked = turn % 10 == 5 ? "/" : "/q/q?s=" + (turn % 2 ? "2330" : code);
        const auto asking = std::chrono::steady_clock::now();
        const std::string body = relay.page(asked);
        // 2330 is watched from the start: after its first answer its pages come from the cache.
        if (turn % 2 == 1 && turn > 1 && std::chrono::steady_clock::now() - asking >= 1s) {
          ++slowKnownPages;
        }
        if (body.find(stkname(turn % 2 ? "台積電" : "測" + code)) != std::string::npos) {
          ++quotePages;
        } else if (asked != "/" && priceCell(body) != kWaiting) {
          ++wrongPages;  // neither its quote nor, still waiting at the limit, the word for it
        }
        std::this_thread::sleep_for(100ms);
      }
    });
  }
  for (std::thread& t : clients) t.join();

  const std::vector<UpstreamRequest> requests = upstream.requests();
  expectAtMostThreeInAnyWindow(requests);
  const std::set<std::string> carried = expectQueriesOfFiftyCodesAtMost(requests);
  for (const std::string& code : askedEarly) {
    EXPECT_TRUE(carried.contains("tse_" + code + ".tw")) << code << " never asked for";
  }
  // Each client waits for its new code's first answer (a third of the window at most, the
  // requests being spread over it), then has 2330's page at once.
  EXPECT_EQ(slowKnownPages.load(), 0) << "the known code's pages come at once";
  EXPECT_GT(quotePages.load(), 7 * 10);
  EXPECT_EQ(wrongPages.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Loopback, RelayPace, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "https" : "http");
                         });

// Short time limits: a window of 300 ms, a refresh every 100 ms at any time of day, back-off from
// 100 ms to 800 ms.
const std::vector<std::string> kFastLimits = {
    "--window-ms", "300", "--refresh-ms", "100", "--off-hours-refresh-ms", "100", "--backoff-ms",
    "100", "--max-backoff-ms", "800", "--first-wait-ms", "5000",
    // Time-outs that go on for the blocked-after time (the slow fault) look like a block: its
    // wait kept as short.
    "--blocked-backoff-ms", "800"};

std::vector<std::string> withFastLimits(std::vector<std::string> args) {
  args.insert(args.end(), kFastLimits.begin(), kFastLimits.end());
  return args;
}

class RelayFaults : public testing::TestWithParam<const char*> {};

TEST_P(RelayFaults, LastPagesStayAndRetriesSpaceOut) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  RelayProcess relay(folder,
                     withFastLimits({"--upstream", upstream.baseUrl(), "--timeout-ms", "500"}));
  const std::string quote = relay.page("/q/q?s=2330");
  ASSERT_NE(quote.find(stkname("台積電")), std::string::npos);
  const std::string home = relay.page("/");
  ASSERT_NE(home.find("chg up"), std::string::npos);

  upstream.control(std::string("mode=") + GetParam());
  const double since = upstream.requests().back().at;
  auto faulty = [&] {
    std::vector<double> times;
    for (const UpstreamRequest& r : upstream.queries()) {
      if (r.at > since) times.push_back(r.at);
    }
    return times;
  };
  ASSERT_TRUE(eventually([&] { return faulty().size() >= 5; }, 30s));
  EXPECT_EQ(relay.page("/q/q?s=2330"), quote) << "the last good page, its time cell as it was";
  EXPECT_EQ(relay.page("/"), home);

  // The back-off doubles from 100 ms to its cap of 800 ms; each gap holds at least its back-off.
  const std::vector<double> times = faulty();
  for (std::size_t i = 1; i < times.size(); ++i) {
    const double backoff = std::min(0.1 * (1 << (i - 1)), 0.8);
    EXPECT_GE(times[i] - times[i - 1], backoff * 0.9) << "retry " << i;
  }

  upstream.control("mode=ok&z=2330:1100.0000");
  EXPECT_TRUE(eventually(
      [&] { return relay.page("/q/q?s=2330").find("<b>1100</b>") != std::string::npos; }, 10s));
  ASSERT_EQ(kill(relay.process().pid(), SIGTERM), 0);
  ASSERT_NE(relay.process().waitForExit(10s), -1);
  const std::string log = relay.log();
  EXPECT_NE(log.find("upstream: "), std::string::npos) << log;
  EXPECT_NE(log.find("upstream answers again"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Loopback, RelayFaults,
                         testing::Values("html503", "nonjson", "rtcode", "huge", "slow", "json302",
                                         "json403"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

std::size_t logged(RelayProcess& relay, const std::string& part);

// A good answer ends the back-off: the faults after it start again from the first back-off, not
// from where the last run of faults left off (1.6 s here).
TEST(RelayBackoff, StartsOverAfterAGoodAnswer) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  std::vector<std::string> args = withFastLimits({"--upstream", upstream.baseUrl()});
  args.insert(args.end(), {"--max-backoff-ms", "5000"});
  RelayProcess relay(folder, args);
  ASSERT_NE(relay.page("/q/q?s=2330").find(stkname("台積電")), std::string::npos);
  auto faultsSince = [&](double since) {
    std::vector<double> times;
    for (const UpstreamRequest& r : upstream.queries()) {
      if (r.at > since) times.push_back(r.at);
    }
    return times;
  };
  const double firstRun = upstream.requests().back().at;
  upstream.control("mode=html503");
  ASSERT_TRUE(eventually([&] { return faultsSince(firstRun).size() >= 6; }, 30s));
  upstream.control("mode=ok");
  ASSERT_TRUE(eventually([&] { return logged(relay, "upstream answers again") == 1; }, 30s));
  const double secondRun = upstream.requests().back().at;
  upstream.control("mode=html503");
  ASSERT_TRUE(eventually([&] { return faultsSince(secondRun).size() >= 2; }, 30s));
  const std::vector<double> times = faultsSince(secondRun);
  EXPECT_LT(times[1] - times[0], 1.0) << "the first back-off (0.1 s), not the last (1.6 s and up)";
}

// A redirect to another host, or resets in a row for the blocked-after time (1 s here), says the
// service is blocking the relay: it asks again only after the blocked back-off (1.5 s here,
// doubling), says so once, and keeps serving the last good pages.
class RelayBlocked : public testing::TestWithParam<const char*> {};

TEST_P(RelayBlocked, WaitsLongAndSaysSoOnce) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  std::vector<std::string> args =
      withFastLimits({"--upstream", upstream.baseUrl(), "--timeout-ms", "500"});
  args.insert(args.end(), {"--blocked-backoff-ms", "1500", "--max-blocked-backoff-ms", "3000",
                           "--blocked-after-ms", "1000"});
  RelayProcess relay(folder, args);
  const std::string quote = relay.page("/q/q?s=2330");
  ASSERT_NE(quote.find(stkname("台積電")), std::string::npos);
  upstream.control(std::string("mode=") + GetParam());
  const double since = upstream.requests().back().at;
  // The service's log of queries: libcurl tries the first reset query a second time on a new
  // connection (it came on a kept-alive one), so the relay's tries are counted from the end:
  // the last two gaps are the blocked back-off and its double.
  auto queries = [&] {
    std::vector<double> times;
    for (const UpstreamRequest& r : upstream.queries()) {
      if (r.at > since) times.push_back(r.at);
    }
    return times;
  };
  const bool resets = std::string(GetParam()) == "reset";
  const std::size_t wanted = resets ? 8 : 3;
  ASSERT_TRUE(eventually([&] { return queries().size() >= wanted; }, 30s));
  EXPECT_EQ(relay.page("/q/q?s=2330"), quote) << "the last good page";
  const std::vector<double> times = queries();
  const std::size_t last = wanted - 1;
  EXPECT_GE(times[last - 1] - times[last - 2], 1.5 * 0.9) << "the blocked back-off";
  EXPECT_GE(times[last] - times[last - 1], 3.0 * 0.9) << "doubled";
  EXPECT_EQ(logged(relay, "seems to block this relay"), 1u) << relay.log();
  const std::string why =
      resets ? "resets or time-outs in a row over 1 s" : "(sent to another host";
  EXPECT_EQ(logged(relay, why), 1u) << "once the run has lasted: " << relay.log();
  upstream.control("mode=ok&z=2330:1100.0000");
  EXPECT_TRUE(eventually(
      [&] { return relay.page("/q/q?s=2330").find("<b>1100</b>") != std::string::npos; }, 10s));
}

INSTANTIATE_TEST_SUITE_P(Loopback, RelayBlocked, testing::Values("moved", "reset"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

TEST(RelayCodes, BadCodesAreSaidUnknownAndNeverGoUpstream) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  RelayProcess relay(folder, withFastLimits({"--upstream", upstream.baseUrl()}));
  const char* bad[] = {"1234567",     "23%7C30",     "tse_1101.tw",
                       "2330%0D%0AX", "..%2F..%2Fx", "23+30",
                       "%A5%78",      "t00",         "2330%26ex_ch%3Dtse_1101.tw"};
  for (const char* code : bad) {
    EXPECT_EQ(priceCell(relay.page(std::string("/q/q?s=") + code)), kUnknown) << code;
  }
  EXPECT_NE(relay.page("/q/q?s=6488").find(stkname("環球晶")), std::string::npos)
      << "the OTC code, asked on both exchanges at first";
  EXPECT_EQ(priceCell(relay.page("/q/q?s=9999")), kUnknown);
  for (const UpstreamRequest& r : upstream.queries()) {
    for (const std::string& channel : r.channels) {
      const std::string code = channel.substr(4, channel.size() - 7);
      EXPECT_TRUE(channel == "tse_t00.tw" || code == "6488" || code == "9999") << channel;
    }
  }
  EXPECT_FALSE(upstream.queries().empty());
}

// The lines of the relay's log that hold `part`.
std::size_t logged(RelayProcess& relay, const std::string& part) {
  const std::string log = relay.log();
  std::size_t count = 0;
  for (std::size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) {
    ++count;
  }
  return count;
}

bool pageNames(RelayProcess& relay, const std::string& code, const std::string& utf8Name) {
  return relay.page("/q/q?s=" + code).find(stkname(utf8Name)) != std::string::npos;
}

// An answer without entries, or one cut short (no index, half the codes), is a fault: a code
// waiting for its first answer, --codes ones included, is not taken for unknown, and gets its
// quote once the service answers in full (long before an unknown code would be asked again).
class RelayIncompleteAnswer : public testing::TestWithParam<const char*> {};

TEST_P(RelayIncompleteAnswer, PoisonsNoCode) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  upstream.control(std::string("mode=") + GetParam());
  RelayProcess relay(folder, withFastLimits({"--upstream", upstream.baseUrl(), "--codes",
                                             "2330,2317", "--recheck-ms", "3600000"}));
  relay.page("/q/q?s=1101", 2s);  // a new code too, held while the answers fail
  ASSERT_TRUE(eventually([&] { return upstream.queries().size() >= 4; }, 20s));
  upstream.control("mode=ok");
  EXPECT_TRUE(eventually([&] { return pageNames(relay, "2330", "台積電"); }, 10s));
  EXPECT_TRUE(pageNames(relay, "2317", "鴻海"));
  EXPECT_TRUE(eventually([&] { return pageNames(relay, "1101", "測1101"); }, 10s));
  EXPECT_NE(relay.log().find("an answer without the market index"), std::string::npos)
      << relay.log();
  EXPECT_EQ(logged(relay, "neither exchange knows it"), 0u) << relay.log();
}

INSTANTIATE_TEST_SUITE_P(Loopback, RelayIncompleteAnswer, testing::Values("empty", "partial"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

TEST(RelayUnknownCode, IsAskedAgainWhileWantedAndEachChangeIsLoggedOnce) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  RelayProcess relay(folder,
                     withFastLimits({"--upstream", upstream.baseUrl(), "--recheck-ms", "300"}));
  EXPECT_EQ(priceCell(relay.page("/q/q?s=9876")), kUnknown);
  // Listed since: the next recheck while a client still asks finds it.
  upstream.control(
      R"(set={"c":"9876","ex":"otc","n":"\u65b0\u639b\u724c","z":"50.0000","y":"49.0000",)"
      R"("u":"53.9000",)"
      R"("w":"44.1000","t":"10:00:00"})");
  EXPECT_TRUE(eventually([&] { return pageNames(relay, "9876", "新掛牌"); }, 10s));
  for (int i = 0; i < 3; ++i) relay.page("/q/q?s=9876");
  EXPECT_EQ(logged(relay, "9876: neither exchange knows it"), 1u) << relay.log();
  EXPECT_EQ(logged(relay, "9876: found on otc after all"), 1u) << relay.log();
}

TEST(RelayRequests, OnlyAWellFormedGetOrHeadMakesACodeWatched) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  RelayProcess relay(folder, withFastLimits({"--upstream", upstream.baseUrl()}));
  namespace support = sim::testing_support;
  const std::uint16_t port = relay.port();
  for (const char* request :
       {"POST /q/q?s=1201 HTTP/1.0\r\n\r\n", "FOO /q/q?s=1202 HTTP/1.0\r\n\r\n",
        "get /q/q?s=1203 HTTP/1.0\r\n\r\n"}) {
    EXPECT_TRUE(support::exchange(port, request).starts_with("HTTP/1.0 501")) << request;
  }
  EXPECT_TRUE(
      support::exchange(port, "HEAD /q/q?s=1204 HTTP/1.0\r\n\r\n").starts_with("HTTP/1.0 200"));
  ASSERT_TRUE(pageNames(relay, "2330", "台積電"));
  std::set<std::string> asked;
  for (const UpstreamRequest& r : upstream.queries())
    asked.insert(r.channels.begin(), r.channels.end());
  EXPECT_TRUE(asked.contains("tse_1204.tw")) << "HEAD watches its code";
  for (const char* code : {"1201", "1202", "1203"}) {
    EXPECT_FALSE(asked.contains("tse_" + std::string(code) + ".tw")) << code;
  }
}

TEST(RelayEntries, ABadEntryIsDroppedAndLoggedTheRestOfTheAnswerKept) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  RelayProcess relay(folder, withFastLimits({"--upstream", upstream.baseUrl()}));
  const std::string before = relay.page("/q/q?s=2330");
  ASSERT_NE(before.find(stkname("台積電")), std::string::npos);
  ASSERT_TRUE(pageNames(relay, "2317", "鴻海"));
  upstream.control("z=2330:-0.99");
  upstream.control("z=2317:202.0000");
  EXPECT_TRUE(eventually(
      [&] { return relay.page("/q/q?s=2317").find("<b>202.00</b>") != std::string::npos; }, 10s));
  EXPECT_EQ(relay.page("/q/q?s=2330"), before) << "its last good page";
  EXPECT_EQ(logged(relay, "2330: a price \"z\" that is no positive price"), 1u) << relay.log();
  EXPECT_EQ(logged(relay, "upstream: an answer"), 0u) << "the answer itself was good";
  // Every later answer drops the same entry: it is not logged again.
  const std::size_t queries = upstream.queries().size();
  ASSERT_TRUE(eventually([&] { return upstream.queries().size() >= queries + 5; }, 10s));
  EXPECT_EQ(logged(relay, "2330: a price \"z\" that is no positive price"), 1u) << relay.log();
}

TEST(RelayBatches, ManyCodesGoFiftyToAQueryWithinTheWindow) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  std::string codes;
  for (int i = 0; i < 120; ++i) codes.append(i ? "," : "").append(std::to_string(1100 + i));
  std::vector<std::string> args =
      withFastLimits({"--upstream", upstream.baseUrl(), "--codes", codes});
  args.insert(args.end(), {"--window-ms", "2000"});  // the last one given counts
  RelayProcess relay(folder, args);
  ASSERT_TRUE(eventually([&] { return upstream.queries().size() >= 4; }, 20s));
  for (int i = 0; i < 120; ++i) {
    const std::string code = std::to_string(1100 + i);
    EXPECT_TRUE(pageNames(relay, code, "測" + code)) << code;
  }
  const std::vector<UpstreamRequest> requests = upstream.requests();
  for (const UpstreamRequest& r : requests) {
    if (r.path == "/stock/api/getStockInfo.jsp") {
      EXPECT_LE(r.channels.size(), 101u) << "fifty codes at most, each on both exchanges";
    }
  }
  ASSERT_GE(requests.size(), 4u) << "four queries";
  for (std::size_t i = 3; i < requests.size(); ++i) {
    EXPECT_GE(requests[i].at - requests[i - 3].at, 2.0 - kArrivalSlack) << "request " << i;
  }
  EXPECT_EQ(logged(relay, "upstream: "), 0u) << relay.log();
}

// A lost session (9999) right after a fresh one is no lost session (the query itself may be
// what the service refuses): it backs off like any fault instead of taking sessions at once.
TEST(RelaySession, ALostSessionRightAfterAFreshOneBacksOff) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  upstream.control("session=needed");
  RelayProcess relay(folder, withFastLimits({"--upstream", upstream.baseUrl()}));
  ASSERT_NE(relay.page("/q/q?s=2330").find(stkname("台積電")), std::string::npos);
  upstream.control("mode=lost");
  const double since = upstream.requests().back().at;
  auto lost = [&] {
    std::vector<double> times;
    for (const UpstreamRequest& r : upstream.queries()) {
      if (r.at > since) times.push_back(r.at);
    }
    return times;
  };
  ASSERT_TRUE(eventually([&] { return lost().size() >= 6; }, 30s));
  // The first was on a used session: a new one at once. Each later one was on a fresh session:
  // the back-off (100 ms, doubling to 800 ms) before the next.
  const std::vector<double> times = lost();
  for (std::size_t i = 2; i < times.size(); ++i) {
    const double backoff = std::min(0.1 * (1 << (i - 2)), 0.8);
    EXPECT_GE(times[i] - times[i - 1], backoff * 0.9) << "retry " << i;
  }
  upstream.control("mode=ok");
  EXPECT_TRUE(eventually([&] { return logged(relay, "upstream answers again") == 1; }, 10s));
}

TEST(RelaySession, ALostSessionIsTakenAgainAtOnceNotAfterABackOff) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  upstream.control("session=needed");
  std::vector<std::string> args = withFastLimits({"--upstream", upstream.baseUrl()});
  args.insert(args.end(), {"--backoff-ms", "60000", "--max-backoff-ms", "60000"});
  RelayProcess relay(folder, args);
  ASSERT_TRUE(pageNames(relay, "2330", "台積電"));
  upstream.control("lose=1");
  upstream.control("z=2330:1100.0000");
  EXPECT_TRUE(eventually(
      [&] { return relay.page("/q/q?s=2330").find("<b>1100</b>") != std::string::npos; }, 10s));
  EXPECT_EQ(upstream.queries().back().cookie, "JSESSIONID=FAKE0123456790") << "the new session";
  EXPECT_EQ(logged(relay, "the session was lost"), 1u) << relay.log();
  EXPECT_EQ(logged(relay, "next try in"), 0u) << relay.log();
}

// The queries of one relay so far, with the session cookie each carried.
std::vector<UpstreamRequest> queriesAfter(FakeUpstream& upstream, double since) {
  std::vector<UpstreamRequest> out;
  for (UpstreamRequest& r : upstream.queries()) {
    if (r.at > since) out.push_back(std::move(r));
  }
  return out;
}

TEST(RelayPaceFocused, RefreshesNoOftenerThanItsRefreshAndKeepsOnRefreshing) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  std::vector<std::string> args =
      withFastLimits({"--upstream", upstream.baseUrl(), "--codes", "2330"});
  args.insert(args.end(), {"--refresh-ms", "400", "--off-hours-refresh-ms", "400"});
  RelayProcess relay(folder, args);
  ASSERT_TRUE(eventually([&] { return upstream.queries().size() >= 4; }, 20s));
  const std::vector<UpstreamRequest> queries = upstream.queries();
  for (std::size_t i = 1; i < queries.size(); ++i) {
    // The fake's clock may see two requests closer than they were sent, by a little.
    EXPECT_GE(queries[i].at - queries[i - 1].at, 0.4 - 0.1) << "query " << i;
  }
}

TEST(RelayPaceFocused, AHeldPageIsAnsweredOnceItsAnswerIsInNotAtTheHoldLimit) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  std::vector<std::string> args = withFastLimits({"--upstream", upstream.baseUrl()});
  args.insert(args.end(), {"--first-wait-ms", "60000"});
  RelayProcess relay(folder, args);
  // The pages come within the client's 10 s only if the answer wakes the server. The home page
  // under its other name is held for the index as "/" is, never answered as still waiting.
  const std::string home = relay.page("/index.html", 10s);
  EXPECT_NE(home.find("<html>"), std::string::npos);
  EXPECT_EQ(home.find(kWaiting), std::string::npos);
  EXPECT_NE(relay.page("/q/q?s=2330", 10s).find(stkname("台積電")), std::string::npos);
}

// The first query goes at once, without a session; told that the service wants one, the relay
// takes the session page and every later query carries its cookie.
TEST(RelayPaceFocused, EveryQueryAfterTheSessionPageCarriesItsCookie) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  upstream.control("session=needed");
  RelayProcess relay(folder, withFastLimits({"--upstream", upstream.baseUrl(), "--codes", "2330"}));
  ASSERT_TRUE(eventually([&] { return upstream.queries().size() >= 3; }, 20s));
  const std::vector<UpstreamRequest> requests = upstream.requests();
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests[0].path, "/stock/api/getStockInfo.jsp") << "the query first";
  EXPECT_EQ(requests[0].cookie, "");
  EXPECT_EQ(requests[1].path, "/stock/index.jsp") << "then the session the service wants";
  for (std::size_t i = 2; i < requests.size(); ++i) {
    // In the session the relay also asks once for the index's minute series (the day's record).
    EXPECT_TRUE(requests[i].path == "/stock/api/getStockInfo.jsp" ||
                requests[i].path == "/stock/api/getOhlc.jsp")
        << requests[i].path;
    EXPECT_EQ(requests[i].cookie, "JSESSIONID=FAKE0123456789");
  }
  EXPECT_EQ(logged(relay, "the service wants a session"), 1u) << relay.log();
  EXPECT_EQ(logged(relay, "session was lost"), 0u) << relay.log();
}

// After a fault the relay takes a new session, and every later query carries its cookie; once the
// service answers again it says so once, and leaves its failing state: a new code's page waits
// for its quote instead of saying the service is out of reach.
TEST(RelayRecovery, ANewSessionAfterAFaultAndTheFailingStateLeftOnce) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  upstream.control("session=needed");
  RelayProcess relay(folder, withFastLimits({"--upstream", upstream.baseUrl()}));
  ASSERT_TRUE(pageNames(relay, "2330", "台積電"));
  upstream.control("mode=html503");
  ASSERT_TRUE(eventually([&] { return logged(relay, "upstream: HTTP status 503") > 0; }, 10s));
  const double since = upstream.requests().back().at;
  upstream.control("mode=ok");
  ASSERT_TRUE(eventually([&] { return logged(relay, "upstream answers again") > 0; }, 10s));
  EXPECT_TRUE(pageNames(relay, "1101", "測1101")) << "waited for its quote";
  const std::vector<UpstreamRequest> later = queriesAfter(upstream, since);
  ASSERT_FALSE(later.empty());
  EXPECT_NE(later.front().cookie, "JSESSIONID=FAKE0123456789") << "the session before the fault";
  for (const UpstreamRequest& r : later) EXPECT_EQ(r.cookie, later.front().cookie);
  EXPECT_EQ(logged(relay, "upstream answers again"), 1u) << relay.log();
}

TEST(RelayRecovery, WhileTheServiceFailsANewCodeIsAnsweredAtOnce) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  std::vector<std::string> args = withFastLimits({"--upstream", upstream.baseUrl()});
  args.insert(args.end(), {"--first-wait-ms", "60000"});
  RelayProcess relay(folder, args);
  ASSERT_TRUE(pageNames(relay, "2330", "台積電"));
  upstream.control("mode=html503");
  ASSERT_TRUE(eventually([&] { return logged(relay, "upstream: HTTP status 503") > 0; }, 10s));
  // Held for the whole first wait of a minute, the page would miss the client's 10 s.
  EXPECT_EQ(priceCell(relay.page("/q/q?s=1101", 10s)), kOffline);
}

TEST(RelayCertificates, AnUnknownCertificateIsRefused) {
  TempFolder folder;
  FakeUpstream upstream(folder, true);
  RelayProcess relay(folder, withFastLimits({"--upstream", upstream.baseUrl()}));
  const std::string said = priceCell(relay.page("/q/q?s=2330"));
  EXPECT_TRUE(said == kOffline || said == kWaiting) << said;
  EXPECT_TRUE(upstream.queries().empty()) << "no query over an unverified connection";
  ASSERT_EQ(kill(relay.process().pid(), SIGTERM), 0);
  ASSERT_NE(relay.process().waitForExit(10s), -1);
  EXPECT_NE(relay.log().find("certificate"), std::string::npos) << relay.log();
}

TEST(RelayProgram, SigtermEndsItWithExitCodeZeroEvenDuringASlowRequest) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  RelayProcess relay(folder, {"--upstream", upstream.baseUrl(), "--off-hours-refresh-ms", "5000"});
  ASSERT_NE(relay.page("/q/q?s=2330").find(stkname("台積電")), std::string::npos);
  upstream.control("mode=slow");
  const std::size_t before = upstream.queries().size();
  ASSERT_TRUE(eventually([&] { return upstream.queries().size() > before; }, 20s));
  ASSERT_EQ(kill(relay.process().pid(), SIGTERM), 0);
  const int status = relay.process().waitForExit(5s);
  ASSERT_NE(status, -1) << "still running after SIGTERM";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(relay.log().find("quote-relay: stopped"), std::string::npos) << relay.log();
}

// Whatever the worker is doing (here reading an answer of 1.3 million empty objects), SIGTERM
// ends the relay at once.
TEST(RelayProgram, SigtermEndsItAtOnceEvenWhileAFloodOfEntriesIsRead) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  RelayProcess relay(folder, withFastLimits({"--upstream", upstream.baseUrl()}));
  ASSERT_TRUE(pageNames(relay, "2330", "台積電"));
  upstream.control("mode=flood");
  ASSERT_TRUE(eventually([&] { return logged(relay, "too many entries") > 0; }, 20s))
      << relay.log();
  ASSERT_EQ(kill(relay.process().pid(), SIGTERM), 0);
  const int status = relay.process().waitForExit(2s);
  ASSERT_NE(status, -1) << "still running after SIGTERM";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// --version prints the name and the version and ends with 0, as --help does.
TEST(RelayProgram, VersionPrintsItAndEnds) {
  sim::testing_support::Child relay(QUOTE_RELAY_PATH, {"--version"});
  EXPECT_EQ(relay.firstLine(10s), std::string("quote-relay ") + TWTICKER_VERSION + "\n");
  const int status = relay.waitForExit(10s);
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(relay.errors(), "");
}

TEST(RelayProgram, BadCommandLineExitsWithUsage) {
  TempFolder folder;
  const std::vector<std::vector<std::string>> commandLines{
      {"--codes", "2330,23|30"}, {"--codes", "2330,"},   {"--idle-exit", "-1"},
      {"--idle-exit", "86401"},  {"--idle-exit", "10s"}, {"--idle-exit"}};
  for (const auto& args : commandLines) {
    sim::testing_support::Child relay(QUOTE_RELAY_PATH, args);
    const int status = relay.waitForExit(10s);
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args.back() << ": " << status;
    EXPECT_NE(relay.errors().find("usage: quote-relay"), std::string::npos) << args.back();
  }
}

// Nothing runs while no ticker does: once no client has come for the idle time, the relay ends
// by itself with exit code 0; clients that keep coming keep it running.
TEST(RelayProgram, IdleExitEndsItOnceNoClientHasComeForThatLong) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  RelayProcess relay(folder, {"--upstream", upstream.baseUrl(), "--idle-exit", "2"});
  const auto busyUntil = std::chrono::steady_clock::now() + 4s;
  auto lastClient = std::chrono::steady_clock::now();
  while (lastClient < busyUntil) {
    ASSERT_NE(relay.page("/q/q?s=2330").find(stkname("台積電")), std::string::npos);
    std::this_thread::sleep_for(200ms);
    lastClient = std::chrono::steady_clock::now();
  }
  ASSERT_NE(relay.page("/").find("<html>"), std::string::npos) << "ended while clients came";
  const int status = relay.process().waitForExit(20s);
  ASSERT_NE(status, -1) << "still running with no client";
  EXPECT_GE(std::chrono::steady_clock::now() - lastClient, 2s) << "ended before its idle time";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(relay.log().find("no client for 2 s, ending"), std::string::npos) << relay.log();
  EXPECT_NE(relay.log().find("quote-relay: stopped"), std::string::npos) << relay.log();
}

}  // namespace
}  // namespace twticker::relay
