// The real quote-relay against the fake of the exchange's service: a code at its limit, the
// service cut off past the stale time, and a holiday from the fake's schedule, as the state
// element of the relay's pages says them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <thread>

#include "page_form/quote_state.h"
#include "relay_fixture.h"

namespace twticker::relay {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;

// A Wednesday morning in Taipei, in trading hours; the fake's quote date is set to it.
const std::string kWednesdayMorning = "20260114T102000";

// A refresh every 100 ms at any time of day, within a window of 300 ms.
std::vector<std::string> fastArgs(const FakeUpstream& upstream, std::vector<std::string> more) {
  std::vector<std::string> args = {
      "--upstream", upstream.baseUrl(), "--window-ms", "300", "--refresh-ms", "100", "--backoff-ms",
      "100",        "--max-backoff-ms", "400"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::optional<QuoteDetails> detailsOf(RelayProcess& relay, const std::string& code) {
  return readQuoteDetails(relay.page("/q/q?s=" + code));
}

TEST(RelayStates, ACodeAtItsUpperLimitIsSaidLimitUp) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  // In trading hours whatever the time of day the test runs at.
  upstream.control("date=20260114");
  RelayProcess relay(
      folder, fastArgs(upstream, {"--codes", "3231,2330", "--start-time", kWednesdayMorning}));
  const auto limitUp = detailsOf(relay, "3231");  // its last trade and best bid at "u"
  ASSERT_TRUE(limitUp);
  EXPECT_EQ(limitUp->state, QuoteState::LimitUp);
  EXPECT_EQ(limitUp->time, "13:30:00");
  const auto normal = detailsOf(relay, "2330");
  ASSERT_TRUE(normal);
  EXPECT_EQ(normal->state, QuoteState::Normal);
  // One tick below the limit, neither bid nor ask at it, it is a normal quote again.
  upstream.control("set=" + percentEncoded(R"({"c":"3231","ex":"tse","n":"緯創","z":"109.5000",)"
                                           R"("y":"100.0000","u":"110.0000","w":"90.0000",)"
                                           R"("b":"109.0000_","a":"109.5000_","t":"13:30:05"})"));
  EXPECT_TRUE(eventually(
      [&] {
        const auto d = detailsOf(relay, "3231");
        return d && d->state == QuoteState::Normal;
      },
      10s));
}

TEST(RelayStates, TheServiceCutOffPastTheStaleTimeMakesTheQuoteStaleWithItsAge) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  upstream.control("date=20260114");
  RelayProcess relay(folder, fastArgs(upstream, {"--codes", "2330", "--stale-ms", "1500",
                                                 "--start-time", kWednesdayMorning}));
  const std::string fresh = relay.page("/q/q?s=2330");
  const auto before = readQuoteDetails(fresh);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->state, QuoteState::Normal);
  EXPECT_EQ(before->market, MarketState::Open);
  upstream.control("mode=html503");
  std::optional<QuoteDetails> stale;
  EXPECT_TRUE(eventually(
      [&] {
        stale = detailsOf(relay, "2330");
        return stale && stale->state == QuoteState::Stale;
      },
      10s));
  ASSERT_TRUE(stale && stale->staleSeconds);
  EXPECT_GE(*stale->staleSeconds, 1);
  EXPECT_EQ(stale->time, "13:30:00") << "the last good quote's time";
  const std::string page = relay.page("/q/q?s=2330");
  EXPECT_EQ(page.substr(0, page.find(kStateElementMarker)),
            fresh.substr(0, fresh.find(kStateElementMarker)))
      << "the last good quote stays as it was";
  // A good answer makes it fresh again.
  upstream.control("mode=ok");
  EXPECT_TRUE(eventually(
      [&] {
        const auto d = detailsOf(relay, "2330");
        return d && d->state == QuoteState::Normal;
      },
      10s));
}

TEST(RelayStates, OnAHolidayFromTheScheduleOneQueryThenQuiet) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  // 2026-01-14 (the Republic's 115) listed as closed; a trading day row beside it.
  upstream.control("calendar=" + percentEncoded(R"([{"Name":"颱風假","Date":"1150114"},)"
                                                R"({"Name":"開始交易","Date":"1150115"}])"));
  upstream.control("date=20260113");
  RelayProcess relay(
      folder, fastArgs(upstream, {"--codes", "2330", "--calendar-url", upstream.calendarUrl(),
                                  "--start-time", kWednesdayMorning, "--off-hours-refresh-ms",
                                  "100", "--closed-day-refresh-ms", "1800000"}));
  ASSERT_TRUE(detailsOf(relay, "2330"));  // the last close, asked for once
  EXPECT_TRUE(
      eventually([&] { return readMarketState(relay.page("/")) == MarketState::Holiday; }, 10s));
  std::this_thread::sleep_for(3s);  // thirty refreshes of trading hours
  EXPECT_EQ(upstream.queries().size(), 1u) << relay.log();
  const auto requests = upstream.requests();
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                          [](const UpstreamRequest& r) { return r.path == "/calendar"; }),
            1);
  const auto details = detailsOf(relay, "2330");
  ASSERT_TRUE(details);
  EXPECT_EQ(details->market, MarketState::Holiday);
  EXPECT_NE(relay.log().find("a closed day: quotes refreshed every 1800000 ms"), std::string::npos)
      << relay.log();
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A FIFO where the holiday list's cache should be: the worker neither hangs opening it nor reads
// it, and keeps asking the service; the fresh list then replaces it.
TEST(RelayHolidayCache, AFifoAtTheCacheFileHangsNothing) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  upstream.control("date=20260114");
  std::filesystem::create_directories(folder.file("cache"));
  const std::string cache = folder.file("cache/holidays.json");
  ASSERT_EQ(mkfifo(cache.c_str(), 0600), 0);
  RelayProcess relay(
      folder, fastArgs(upstream, {"--codes", "2330", "--calendar-url", upstream.calendarUrl(),
                                  "--start-time", kWednesdayMorning}));
  EXPECT_TRUE(eventually([&] { return upstream.queries().size() >= 5; }, 10s)) << relay.log();
  EXPECT_TRUE(eventually([&] { return std::filesystem::is_regular_file(cache); }, 10s));
  EXPECT_NE(relay.log().find("not a regular file"), std::string::npos) << relay.log();
}

// The cache is written through a fresh file of its own: a symlink planted at the name a writer
// might use beside it leads nowhere.
TEST(RelayHolidayCache, IsWrittenThroughAFreshFileNeverThroughAPlantedLink) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  upstream.control("date=20260114");
  const std::string dir = folder.file("cache");
  std::filesystem::create_directories(dir);
  const std::string victim = folder.file("victim");
  { std::ofstream(victim) << "keep"; }
  std::filesystem::create_symlink(victim, dir + "/holidays.json.new");
  RelayProcess relay(
      folder, fastArgs(upstream, {"--codes", "2330", "--calendar-url", upstream.calendarUrl(),
                                  "--start-time", kWednesdayMorning}));
  ASSERT_TRUE(
      eventually([&] { return std::filesystem::is_regular_file(dir + "/holidays.json"); }, 10s))
      << relay.log();
  EXPECT_EQ(fileText(victim), "keep");
  EXPECT_NE(fileText(dir + "/holidays.json").find("開國紀念日"), std::string::npos);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    files += entry.path().filename().string().starts_with("holidays.json.") ? 1 : 0;
  }
  EXPECT_EQ(files, 1u) << "no temporary file left beside the link";
}

}  // namespace
}  // namespace twticker::relay
