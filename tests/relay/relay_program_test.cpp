// The real quote-relay against a fake of the exchange's service on loopback: the pace under
// seven busy clients (HTTP and HTTPS), faults of the service, clients' bad codes, SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "quote-site/big5.h"
#include "relay_fixture.h"

namespace twticker::relay {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;

// "查無此股票資料" in Big5: the no-such-stock page.
// What the relay's page says where the price stands, when it has no quote to give.
const std::string kUnknown = site::toBig5("查無");
const std::string kOffline = site::toBig5("離線");
const std::string kWaiting = site::toBig5("稍候");

// The price cell of a quote-shaped page.
std::string priceCell(const std::string& page) {
  const std::string marker = "nowrap><b>";
  const std::size_t at = page.find(marker);
  if (at == std::string::npos) return {};
  const std::size_t start = at + marker.size();
  return page.substr(start, page.find('<', start) - start);
}

std::string stkname(const std::string& utf8Name) {
  return "name=\"stkname\" value=\"" + site::toBig5(utf8Name) + "\"";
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

// Each query carries every code of the ones before it (nothing expires in 20 s) and the index,
// with the session cookie. Returns every channel asked for.
std::set<std::string> expectEachQueryCarriesAllBefore(
    const std::vector<UpstreamRequest>& requests) {
  std::set<std::string> carried;
  int queries = 0;
  for (const UpstreamRequest& r : requests) {
    if (r.path != "/stock/api/getStockInfo.jsp") continue;
    ++queries;
    EXPECT_EQ(r.cookie, "JSESSIONID=FAKE0123456789");
    const std::set<std::string> channels(r.channels.begin(), r.channels.end());
    EXPECT_TRUE(channels.contains("tse_t00.tw"));
    for (const std::string& earlier : carried) {
      const std::string code = earlier.substr(4);
      EXPECT_TRUE(channels.contains("tse_" + code) || channels.contains("otc_" + code))
          << code << " dropped at " << r.at;
    }
    carried.insert(channels.begin(), channels.end());
  }
  EXPECT_GE(queries, 3) << "the relay kept asking";
  return carried;
}

class RelayPace : public testing::TestWithParam<bool> {};

TEST_P(RelayPace, SevenClientsEveryTenthOfASecondForTwentySeconds) {
  TempFolder folder;
  FakeUpstream upstream(folder, GetParam());
  std::vector<std::string> args = {"--upstream", upstream.baseUrl(), "--codes", "2330"};
  if (GetParam()) args.insert(args.end(), {"--ca-file", upstream.certificate()});
  RelayProcess relay(folder, args);

  // Each client asks for its own new code every second and an old one in between: the relay
  // always has a code waiting for its first answer and would ask at once if it could.
  std::atomic<int> quotePages{0};
  std::atomic<int> wrongPages{0};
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
        const std::string body = relay.page(asked);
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
  const std::set<std::string> carried = expectEachQueryCarriesAllBefore(requests);
  for (const std::string& code : askedEarly) {
    EXPECT_TRUE(carried.contains("tse_" + code + ".tw")) << code << " never asked for";
  }
  EXPECT_GT(quotePages.load(), 7 * 20) << "the known code's pages come at once";
  EXPECT_EQ(wrongPages.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Loopback, RelayPace, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "https" : "http");
                         });

// Short time limits: a window of 300 ms, a refresh every 100 ms, back-off from 100 ms to 800 ms.
const std::vector<std::string> kFastLimits = {"--window-ms",     "300", "--refresh-ms",     "100",
                                              "--backoff-ms",    "100", "--max-backoff-ms", "800",
                                              "--first-wait-ms", "5000"};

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
                         testing::Values("html503", "nonjson", "rtcode", "huge", "slow"),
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
  RelayProcess relay(folder, {"--upstream", upstream.baseUrl()});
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

TEST(RelayProgram, BadCommandLineExitsWithUsage) {
  TempFolder folder;
  const std::vector<std::vector<std::string>> commandLines{{"--codes", "2330,23|30"},
                                                           {"--idle-exit", "-1"},
                                                           {"--idle-exit", "86401"},
                                                           {"--idle-exit", "10s"},
                                                           {"--idle-exit"}};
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
