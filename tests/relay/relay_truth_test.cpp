// No state word that is not true: the relay's worker against the fake service with its wall
// clock set to the edges of the day (the close, the open) and to hostile answers (an old quote
// date, a holiday list naming every day), each case then the sound one beside it.
#include <thread>

#include "relay_worker_fixture.h"
#include "site/page_templates.h"

namespace twticker::relay {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace testing_support;

// A Wednesday; the fake's quote date is set to it unless a case says otherwise.
constexpr year_month_day kWednesday = 2026y / 1 / 14;

system_clock::time_point at(int h, int m, int s = 0) {
  return taipeiAt(kWednesday, hours(h) + minutes(m) + seconds(s));
}

// 2330 in a trial match: no trade, the trial price 1085, the best bid 1080.
const std::string kTrialEntry =
    R"({"c":"2330","ex":"tse","n":"台積電","z":"-","y":"1075.0000","u":"1180.0000",)"
    R"("w":"970.0000","b":"1080.0000_","a":"1090.0000_","t":"08:59:00","ts":"1","pz":"1085.0000"})";
// The same after the switch: a trade at 1095, no trial.
const std::string kTradedEntry =
    R"({"c":"2330","ex":"tse","n":"台積電","z":"1095.0000","y":"1075.0000","u":"1180.0000",)"
    R"("w":"970.0000","b":"1090.0000_","a":"1095.0000_","t":"09:00:05","ts":"0"})";

class Truth : public RelayWorker {
 protected:
  void SetUp() override {
    RelayWorker::SetUp();
    m_upstream.control("date=20260114");
  }
  std::string page(const std::string& code) { return m_relay->quote(code); }
  bool shows(const std::string& code, const std::string& price) {
    return page(code).find("<b>" + price + "</b>") != std::string::npos;
  }
  bool stateIs(const std::string& code, QuoteState state) {
    const auto d = details(code);
    return d && d->state == state;
  }
  // The service down; the quote then grows older than the stale limit.
  void cutOff() {
    m_upstream.control("mode=html503");
    ASSERT_TRUE(eventually([&] { return logged("HTTP status 503") > 0; }, 10s));
    std::this_thread::sleep_for(m_options.staleAfter + 100ms);
  }
};

TEST_F(Truth, AStaleQuoteStaysStaleAcrossTheCloseNeverAConfidentClose) {
  m_options.staleAfter = 600ms;
  setWall(at(13, 28));
  start();
  ask("2330");
  ASSERT_TRUE(eventually([&] { return stateIs("2330", QuoteState::Normal); }, 10s));
  cutOff();
  setWall(at(13, 29, 40));
  EXPECT_TRUE(stateIs("2330", QuoteState::Stale));
  setWall(at(13, 30, 10));
  const auto after = details("2330");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->market, MarketState::Closed);
  EXPECT_EQ(after->state, QuoteState::Stale) << "the price before the close is no close";
  EXPECT_TRUE(after->staleSeconds.has_value());
  setWall(at(20, 0));
  EXPECT_TRUE(stateIs("2330", QuoteState::Stale)) << "and says so in the evening";
  // The sound case: an answer from after the close is the close.
  m_upstream.control("mode=ok");
  EXPECT_TRUE(eventually([&] { return stateIs("2330", QuoteState::Normal); }, 10s)) << log();
}

TEST_F(Truth, AQuoteLastAnsweredAfterTheCloseIsNoStaleQuoteInTheEvening) {
  m_options.staleAfter = 600ms;
  setWall(at(13, 35));
  start();
  ask("2330");
  ASSERT_TRUE(eventually([&] { return stateIs("2330", QuoteState::Normal); }, 10s));
  cutOff();
  setWall(at(20, 0));
  EXPECT_TRUE(stateIs("2330", QuoteState::Normal));
}

TEST_F(Truth, OneAnswerWithAnOldDateAtTheOpenClosesNoDay) {
  setWall(at(9, 15));
  m_upstream.control("date=20260113");
  start();
  ask("2330");
  ASSERT_TRUE(queriesPast(0, 1));
  m_upstream.control("date=20260114");
  ASSERT_TRUE(queriesPast(m_upstream.queries().size(), 3));
  EXPECT_EQ(readMarketState(m_relay->home()), MarketState::Open) << log();
  EXPECT_EQ(logged("closed for the rest of the day"), 0u) << log();
}

// The old date over several answers and minutes is a typhoon closure; an answer of today's date
// opens the day again.
TEST_F(Truth, AnOldDateOverMinutesClosesTheDayAndTodaysDateReopensIt) {
  setWall(at(9, 15));
  m_upstream.control("date=20260113");
  start();
  ask("2330");
  ASSERT_TRUE(queriesPast(0, 6));
  EXPECT_EQ(readMarketState(m_relay->home()), MarketState::Open) << "not within a minute";
  setWall(at(9, 21));
  EXPECT_TRUE(
      eventually([&] { return readMarketState(m_relay->home()) == MarketState::Holiday; }, 10s))
      << log();
  EXPECT_EQ(logged("the market is closed for the rest of the day"), 1u) << log();
  m_upstream.control("date=20260114");
  EXPECT_TRUE(
      eventually([&] { return readMarketState(m_relay->home()) == MarketState::Open; }, 10s))
      << log();
  EXPECT_EQ(logged("the market trades today after all"), 1u) << log();
}

TEST_F(Truth, AnswersDatedTodayBeatAHolidayListNamingEveryDay) {
  std::string list = "[";
  for (int day = 1; day <= 31; ++day) {
    list += std::string(day > 1 ? "," : "") + R"({"Name":"x","Date":"11501)" +
            (day < 10 ? "0" : "") + std::to_string(day) + "\"}";
  }
  m_upstream.control("calendar=" + percentEncoded(list + "]"));
  m_options.calendar.url = m_upstream.calendarUrl();
  setWall(at(10, 0));
  start();
  ask("2330");
  ASSERT_TRUE(eventually([&] { return details("2330").has_value(); }, 10s));
  ASSERT_TRUE(queriesPast(m_upstream.queries().size(), 2));
  EXPECT_EQ(readMarketState(m_relay->home()), MarketState::Open) << log();
  // The sound case: dated the day before, the listed holiday holds.
  m_upstream.control("date=20260113");
  ASSERT_TRUE(queriesPast(m_upstream.queries().size(), 2));
  setWall(taipeiAt(2026y / 1 / 15, 10h));
  EXPECT_TRUE(
      eventually([&] { return readMarketState(m_relay->home()) == MarketState::Holiday; }, 10s));
}

// A trial snapshot at 08:59, the service down from 08:59:50: past 09:00 the line is still the
// trial at its trial price (then stale), never the best bid as a trade.
TEST_F(Truth, ATrialCarriesOverTheOpenUntilAnAnswerFromAfterIt) {
  setWall(at(8, 59));
  m_upstream.control("set=" + percentEncoded(kTrialEntry));
  start();
  ask("2330");
  ASSERT_TRUE(eventually([&] { return stateIs("2330", QuoteState::Trial); }, 10s));
  EXPECT_TRUE(shows("2330", "1085"));
  m_upstream.control("mode=html503");
  ASSERT_TRUE(eventually([&] { return logged("HTTP status 503") > 0; }, 10s));
  setWall(at(9, 0, 20));
  EXPECT_TRUE(stateIs("2330", QuoteState::Trial)) << page("2330");
  EXPECT_TRUE(shows("2330", "1085")) << "not the best bid 1080";
  // The sound case: the first answer of the session.
  m_upstream.control("set=" + percentEncoded(kTradedEntry));
  m_upstream.control("mode=ok");
  EXPECT_TRUE(eventually([&] { return stateIs("2330", QuoteState::Normal); }, 10s));
  EXPECT_TRUE(shows("2330", "1095"));
}

TEST_F(Truth, ATrialCarriesOverTheCloseUntilAnAnswerFromAfterIt) {
  setWall(at(13, 29));
  m_upstream.control("set=" + percentEncoded(kTrialEntry));
  start();
  ask("2330");
  ASSERT_TRUE(eventually([&] { return stateIs("2330", QuoteState::Trial); }, 10s));
  m_upstream.control("mode=html503");
  ASSERT_TRUE(eventually([&] { return logged("HTTP status 503") > 0; }, 10s));
  setWall(at(13, 30, 10));
  EXPECT_TRUE(stateIs("2330", QuoteState::Trial)) << page("2330");
  EXPECT_TRUE(shows("2330", "1085")) << "not the best bid as the close";
}

// A blip of resets (here a few within the 20 s a block takes to read) costs the short back-offs
// (0.4 s at most), never the blocked back-off of a minute: the line is fresh again within moments.
TEST_F(Truth, AShortRunOfResetsIsNoBlock) {
  m_options.blockedAfter = 20s;
  m_options.pace.blockedBackoff = 60s;
  setWall(at(10, 0));
  start();
  ask("2330");
  ASSERT_TRUE(eventually([&] { return details("2330").has_value(); }, 10s));
  m_upstream.control("mode=reset");
  ASSERT_TRUE(queriesPast(m_upstream.queries().size(), 4));
  m_upstream.control("mode=ok&z=2330:1100.0000");
  EXPECT_TRUE(eventually([&] { return shows("2330", "1100"); }, 10s)) << log();
  EXPECT_EQ(logged("seems to block"), 0u) << log();
}

// Time-outs count toward a block as resets do: once they have gone on for the blocked-after time
// (1 s), the next try waits the blocked back-off (3 s), not the normal one (at most 0.4 s).
TEST_F(Truth, TimeOutsThatGoOnReadAsABlock) {
  m_options.upstream.timeout = 300ms;
  m_options.blockedAfter = 1s;
  m_options.pace.blockedBackoff = 3s;
  setWall(at(10, 0));
  start();
  ask("2330");
  ASSERT_TRUE(eventually([&] { return details("2330").has_value(); }, 10s));
  m_upstream.control("mode=slow");
  ASSERT_TRUE(eventually([&] { return logged("seems to block") > 0; }, 10s)) << log();
  EXPECT_EQ(logged("resets or time-outs in a row over 1 s"), 1u) << log();
  const std::size_t blockedAt = m_upstream.queries().size();
  ASSERT_TRUE(eventually([&] { return m_upstream.queries().size() > blockedAt; }, 10s));
  const std::vector<UpstreamRequest> queries = m_upstream.queries();
  EXPECT_GE(queries[blockedAt].at - queries[blockedAt - 1].at, 3.0 - 0.1) << "the blocked wait";
  // Before it, the tries came at the normal back-off: several within the blocked-after time.
  EXPECT_GE(blockedAt, 4u);
}

// A stale line and an offline one say why and since when: an answer refused, the service out of
// reach, or a block with the minutes until the next try.
TEST_F(Truth, StaleAndOfflineLinesSayWhyAndSinceWhen) {
  m_options.staleAfter = 600ms;
  m_options.pace.blockedBackoff = 10min;
  setWall(at(10, 0));
  start();
  ask("2330");
  ASSERT_TRUE(eventually([&] { return details("2330").has_value(); }, 10s));
  cutOff();  // 503: an answer, refused
  auto stale = details("2330");
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->state, QuoteState::Stale);
  EXPECT_EQ(stale->reason, kReasonRefused);
  EXPECT_EQ(stale->since, "10:00:00") << "the last good answer, by the relay's clock";
  EXPECT_EQ(stale->waitMinutes, std::nullopt);
  ask("2317");  // never answered: offline, with the service's last good answer
  const auto offline = readQuoteDetails(m_relay->quote("2317"));
  ASSERT_TRUE(offline) << m_relay->quote("2317");
  EXPECT_EQ(offline->reason, kReasonRefused);
  EXPECT_EQ(offline->since, "10:00:00");
  EXPECT_NE(m_relay->quote("2317").find(site::ownBig5("離線")), std::string::npos);
  m_upstream.control("mode=moved");  // a block: the next try in ten minutes
  EXPECT_TRUE(eventually(
      [&] {
        const auto d = details("2330");
        return d && d->reason == kReasonBlocked;
      },
      10s));
  EXPECT_EQ(details("2330")->waitMinutes, 10);
  m_upstream.control("mode=ok");
}

TEST_F(Truth, AnUnreachableServiceIsSaidSoAndTheLogServesNothingItHasNot) {
  m_options.upstream.baseUrl = "http://127.0.0.1:9";  // nothing listens (discard)
  start();
  ask("2330");
  ASSERT_TRUE(eventually([&] { return logged("no good quotes to serve yet") > 0; }, 10s)) << log();
  EXPECT_EQ(logged("serving the last good quotes"), 0u) << log();
  const auto offline = readQuoteDetails(m_relay->quote("2330"));
  ASSERT_TRUE(offline);
  EXPECT_EQ(offline->reason, kReasonUnreachable);
  EXPECT_EQ(offline->since, "") << "no good answer yet";
}

}  // namespace
}  // namespace twticker::relay
