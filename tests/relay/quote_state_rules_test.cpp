// The rules of a code's and the market's state: each state, its boundaries, the service's state
// fields read one by one (a malformed one ignored, never another state), and the quote's age.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "relay/calendar.h"
#include "relay/mis_answer.h"
#include "relay/quote_details.h"
#include "relay/quote_state_rules.h"
#include "relay/state_fields.h"

namespace twticker::relay {
namespace {

using namespace std::chrono_literals;

constexpr int at(int h, int m, int s = 0) { return secondOfDay(h, m, s); }

// A stock of 100.00 yesterday: limits 110.00 and 90.00, ticks of 0.50 near them.
StateInputs stock(std::optional<Cents> last, std::optional<Cents> bid = 10000,
                  std::optional<Cents> ask = 10050) {
  StateInputs in;
  in.lastTrade = last;
  in.bid = bid;
  in.ask = ask;
  in.limitUp = 11000;
  in.limitDown = 9000;
  return in;
}

StateInputs withFields(StateInputs in, StateFields f) {
  in.stateFields = std::move(f);
  return in;
}

StateFields fields(bool trial, std::optional<Cents> trialPrice, std::string halted = {},
                   std::string resume = {}, Postponed postponed = Postponed::None) {
  StateFields f;
  f.trial = trial;
  f.trialPrice = trialPrice;
  f.haltedSince = std::move(halted);
  f.resumeAt = std::move(resume);
  f.postponed = postponed;
  return f;
}

struct RuleCase {
  const char* label;
  StateInputs inputs;
  int second;
  QuoteState state;
  std::optional<Cents> shownPrice = std::nullopt;
  std::string resume = {};
};

TEST(QuoteStateRules, EachStateAndItsBoundaries) {
  const RuleCase cases[] = {
      {"normal", stock(10000), at(10, 0), QuoteState::Normal},
      {"last_trade_at_the_upper_limit", stock(11000, 10950, 11000), at(10, 0), QuoteState::LimitUp},
      {"one_tick_below_the_upper_limit", stock(10950, 10900, 10950), at(10, 0), QuoteState::Normal},
      {"bid_at_the_upper_limit_no_ask_locked", stock(10950, 11000, std::nullopt), at(10, 0),
       QuoteState::LimitUp},
      {"no_trade_yet_bid_locked_at_the_limit", stock(std::nullopt, 11000, std::nullopt), at(9, 1),
       QuoteState::LimitUp},
      {"last_trade_at_the_lower_limit", stock(9000, 9000, 9050), at(10, 0), QuoteState::LimitDown},
      {"one_tick_above_the_lower_limit", stock(9050, 9000, 9050), at(10, 0), QuoteState::Normal},
      {"ask_at_the_lower_limit_no_bid_locked", stock(9050, std::nullopt, 9000), at(10, 0),
       QuoteState::LimitDown},
      {"bid_at_the_lower_limit_is_no_lock", stock(9050, 9000, 9100), at(10, 0), QuoteState::Normal},
      {"trial_before_the_open_shows_its_price", withFields(stock(10000), fields(true, 10250)),
       at(8, 45), QuoteState::Trial, 10250},
      {"trial_at_its_first_second", withFields(stock(10000), fields(true, 10250)), at(8, 30),
       QuoteState::Trial, 10250},
      {"trial_before_the_open_ignored_at_nine", withFields(stock(10000), fields(true, 10250)),
       at(9, 0), QuoteState::Normal},
      {"trial_before_the_close", withFields(stock(10000), fields(true, 9950)), at(13, 25),
       QuoteState::Trial, 9950},
      {"trial_ignored_at_the_close", withFields(stock(10000), fields(true, 9950)), at(13, 30),
       QuoteState::Normal},
      {"trial_outside_its_windows_ignored", withFields(stock(10000), fields(true, 10250)),
       at(11, 0), QuoteState::Normal},
      {"trial_without_a_price_keeps_the_price", withFields(stock(10000), fields(true, {})),
       at(8, 40), QuoteState::Trial},
      {"trial_at_the_limit_is_a_trial",
       withFields(stock(11000, 11000, std::nullopt), fields(true, 11000)), at(13, 27),
       QuoteState::Trial, 11000},
      {"halted_with_a_resume_time",
       withFields(stock(10000), fields(false, {}, "10:00:00", "10:30:00")), at(10, 5),
       QuoteState::Halted, std::nullopt, "10:30:00"},
      {"halted_without_a_resume_time", withFields(stock(10000), fields(false, {}, "10:00:00")),
       at(10, 5), QuoteState::Halted},
      {"halted_over_limit_up",
       withFields(stock(11000, 11000, std::nullopt), fields(false, {}, "10:00:00")), at(10, 5),
       QuoteState::Halted},
      {"open_postponed", withFields(stock(10000), fields(false, {}, {}, {}, Postponed::Open)),
       at(9, 1), QuoteState::OpenDelayed},
      {"close_postponed", withFields(stock(10000), fields(false, {}, {}, {}, Postponed::Close)),
       at(13, 31), QuoteState::CloseDelayed},
      // "ip" 6 says a session is postponed, not which: neither is claimed, morning or not.
      {"postponed_unclaimed_in_the_morning",
       withFields(stock(10000), fields(false, {}, {}, {}, Postponed::Unclaimed)), at(9, 1),
       QuoteState::Postponed},
      {"postponed_unclaimed_after_noon",
       withFields(stock(10000), fields(false, {}, {}, {}, Postponed::Unclaimed)), at(13, 31),
       QuoteState::Postponed},
      {"postponed_over_a_trial",
       withFields(stock(10000), fields(true, 10100, {}, {}, Postponed::Close)), at(13, 28),
       QuoteState::CloseDelayed},
      {"an_index_has_no_limits", StateInputs{17500, {}, {}, {}, {}, {}}, at(10, 0),
       QuoteState::Normal},
  };
  for (const RuleCase& c : cases) {
    const StateOutcome out = quoteStateOf(c.inputs, c.second);
    EXPECT_EQ(out.state, c.state) << c.label;
    EXPECT_EQ(out.shownPrice, c.shownPrice) << c.label;
    EXPECT_EQ(out.resume, c.resume) << c.label;
  }
}

StateInputs answeredAt(StateInputs in, int second) {
  in.answeredSecond = second;
  return in;
}

// A halt's start and a trial's answer against the clock: a halt from later in the day is none;
// a trial answered in its window carries past the window's end until an answer after it.
TEST(QuoteStateRules, HaltsAndTrialsAgainstTheClock) {
  const StateInputs trial = withFields(stock({}), fields(true, 10100));
  const RuleCase cases[] = {
      {"halt_since_23_at_10", withFields(stock(10000), fields(false, {}, "23:00:00")), at(10, 0),
       QuoteState::Normal},
      {"halt_a_minute_ahead_of_the_clock", withFields(stock(10000), fields(false, {}, "10:01:00")),
       at(10, 0), QuoteState::Halted},
      {"halt_just_past_the_slack", withFields(stock(10000), fields(false, {}, "10:01:01")),
       at(10, 0), QuoteState::Normal},
      {"trial_answered_at_08_59_50_shown_at_09_00_20", answeredAt(trial, at(8, 59, 50)),
       at(9, 0, 20), QuoteState::Trial, 10100},
      {"trial_answered_at_13_29_50_shown_at_13_30_10", answeredAt(trial, at(13, 29, 50)),
       at(13, 30, 10), QuoteState::Trial, 10100},
      {"trial_flag_answered_at_09_00_05", answeredAt(trial, at(9, 0, 5)), at(9, 0, 20),
       QuoteState::Normal},
      {"trial_flag_at_night_answered_who_knows_when", trial, at(20, 0), QuoteState::Normal},
  };
  for (const RuleCase& c : cases) {
    const StateOutcome out = quoteStateOf(c.inputs, c.second);
    EXPECT_EQ(out.state, c.state) << c.label;
    EXPECT_EQ(out.shownPrice, c.shownPrice) << c.label;
  }
}

TEST(QuoteStateRules, MarketStateByTheClockAndTheCalendar) {
  const struct {
    int second;
    bool closedDay;
    MarketState market;
  } cases[] = {
      {at(0, 0), false, MarketState::PreOpen},      {at(6, 40), false, MarketState::PreOpen},
      {at(8, 29, 59), false, MarketState::PreOpen}, {at(8, 30), false, MarketState::Trial},
      {at(8, 59, 59), false, MarketState::Trial},   {at(9, 0), false, MarketState::Open},
      {at(13, 24, 59), false, MarketState::Open},   {at(13, 25), false, MarketState::Trial},
      {at(13, 29, 59), false, MarketState::Trial},  {at(13, 30), false, MarketState::Closed},
      {at(23, 59, 59), false, MarketState::Closed}, {at(6, 40), true, MarketState::Holiday},
      {at(10, 0), true, MarketState::Holiday},      {at(23, 0), true, MarketState::Holiday},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(marketStateAt(c.second, c.closedDay), c.market) << c.second << " " << c.closedDay;
  }
}

TEST(QuoteStateRules, StaleAtSixtySecondsAndNotAtFiftyNine) {
  EXPECT_FALSE(isStale(59s, kStaleAfter));
  EXPECT_FALSE(isStale(59999ms, kStaleAfter));
  EXPECT_TRUE(isStale(60s, kStaleAfter));
  EXPECT_TRUE(isStale(210s, kStaleAfter));
  EXPECT_TRUE(isStale(1s, 1s)) << "the boundary is the one given";
}

TEST(QuoteStateRules, TaipeiTimeIsUtcPlusEight) {
  using namespace std::chrono;
  const auto t = taipeiTime(sys_days(2026y / 1 / 13) + 17h + 30min + 5s);  // 01:30:05 next day
  EXPECT_EQ(t.day, 2026y / 1 / 14);
  EXPECT_EQ(t.second, at(1, 30, 5));
}

// The service's state fields of one entry, by key.
StateFields read(const std::map<std::string, std::string>& entry) {
  return readStateFields(
      [&](std::string_view key) -> const std::string* {
        const auto it = entry.find(std::string(key));
        return it == entry.end() ? nullptr : &it->second;
      },
      9000 - 50, 11000 + 50);
}

TEST(StateFields, EachFieldReadOnItsOwnAndAMalformedOneIgnored) {
  const struct {
    const char* label;
    std::map<std::string, std::string> entry;
    StateFields expected;
  } cases[] = {
      {"nothing_said",
       {{"t", "10:15:30"}},
       [] {
         StateFields f;
         f.time = "10:15:30";
         return f;
       }()},
      {"time_without_seconds",
       {{"t", "10:15"}, {"ts", "0"}, {"ip", "0"}},
       [] {
         StateFields f;
         f.time = "10:15:00";
         return f;
       }()},
      {"trial_with_its_price", {{"ts", "1"}, {"pz", "102.5000"}}, fields(true, 10250)},
      {"trial_price_outside_the_limits",
       {{"ts", "1"}, {"pz", "120.0000"}},
       [] {
         StateFields f = fields(true, {});
         f.ignored = {"pz"};
         return f;
       }()},
      {"trial_price_dash", {{"ts", "1"}, {"pz", "-"}}, fields(true, {})},
      {"trial_flag_of_another_value",
       {{"ts", "2"}, {"pz", "102.5000"}},
       [] {
         StateFields f;
         f.ignored = {"ts"};
         return f;
       }()},
      {"halted_with_resume",
       {{"st", "10:00:00"}, {"rt", "10:30:00"}},
       fields(false, {}, "10:00:00", "10:30:00")},
      {"halted_no_resume_time",
       {{"st", "10:00:00"}, {"rt", "99:99:99"}},
       fields(false, {}, "10:00:00")},
      {"halted_malformed_resume",
       {{"st", "10:00:00"}, {"rt", "10:3O:00"}},
       [] {
         StateFields f = fields(false, {}, "10:00:00");
         f.ignored = {"rt"};
         return f;
       }()},
      {"malformed_halt_is_no_halt",
       {{"st", "25:00:00"}, {"rt", "10:30:00"}},
       [] {
         StateFields f;
         f.ignored = {"st"};
         return f;
       }()},
      {"ip_close", {{"ip", "4"}}, fields(false, {}, {}, {}, Postponed::Close)},
      {"ip_open", {{"ip", "5"}}, fields(false, {}, {}, {}, Postponed::Open)},
      {"ip_unclaimed", {{"ip", "6"}}, fields(false, {}, {}, {}, Postponed::Unclaimed)},
      {"ip_trend_says_nothing", {{"ip", "2"}}, StateFields{}},
      {"ip_of_another_value",
       {{"ip", "7"}, {"t", "1O:00:00"}},
       [] {
         StateFields f;
         f.ignored = {"ip"};
         return f;
       }()},
  };
  for (const auto& c : cases) {
    const StateFields f = read(c.entry);
    EXPECT_EQ(f.time, c.expected.time) << c.label;
    EXPECT_EQ(f.trial, c.expected.trial) << c.label;
    EXPECT_EQ(f.trialPrice, c.expected.trialPrice) << c.label;
    EXPECT_EQ(f.haltedSince, c.expected.haltedSince) << c.label;
    EXPECT_EQ(f.resumeAt, c.expected.resumeAt) << c.label;
    EXPECT_EQ(f.postponed, c.expected.postponed) << c.label;
    EXPECT_EQ(f.ignored, c.expected.ignored) << c.label;
  }
}

// "ip" from 0 to 9 and beyond: 4, 5 and 6 postpone a session, 0 to 2 say nothing of it, the
// rest has no described meaning and is ignored (and named, for the one log line).
TEST(StateFields, IpFromZeroToNine) {
  const struct {
    const char* ip;
    Postponed postponed;
    bool ignored;
  } cases[] = {
      {"0", Postponed::None, false},      {"1", Postponed::None, false},
      {"2", Postponed::None, false},      {"3", Postponed::None, true},
      {"4", Postponed::Close, false},     {"5", Postponed::Open, false},
      {"6", Postponed::Unclaimed, false}, {"7", Postponed::None, true},
      {"8", Postponed::None, true},       {"9", Postponed::None, true},
      {"45", Postponed::None, true},      {"-", Postponed::None, false},
      {"", Postponed::None, false},
  };
  for (const auto& c : cases) {
    const StateFields f = read({{"ip", c.ip}});
    EXPECT_EQ(f.postponed, c.postponed) << c.ip;
    EXPECT_EQ(f.ignored, c.ignored ? std::vector<std::string>{"ip"} : std::vector<std::string>{})
        << c.ip;
  }
}

// The answer's reader hands the day's limits to the trial price's reading: a trial price past
// them is refused (and without usable limits, one far from the reference).
TEST(StateFields, TheAnswersReaderBoundsTheTrialPriceByTheDaysLimits) {
  const auto trialPriceOf = [](const std::string& pz, const std::string& limits) {
    const MisAnswer answer = parseMisAnswer(
        R"({"rtcode":"0000","msgArray":[{"c":"2330","ex":"tse","n":"台積電","z":"-",)"
        R"("y":"1055.0000",)" +
        limits + R"("t":"08:45:05","ts":"1","pz":")" + pz + R"("}]})");
    EXPECT_EQ(answer.quotes.size(), 1u) << pz;
    return answer.quotes.empty() ? std::nullopt : answer.quotes[0].stateFields.trialPrice;
  };
  const std::string limits = R"("u":"1160.0000","w":"950.0000",)";
  EXPECT_EQ(trialPriceOf("1160.0000", limits), 116000);
  EXPECT_EQ(trialPriceOf("950.0000", limits), 95000);
  EXPECT_EQ(trialPriceOf("1165.0000", limits), std::nullopt) << "a tick past the limit up";
  EXPECT_EQ(trialPriceOf("949.0000", limits), std::nullopt) << "a tick past the limit down";
  EXPECT_EQ(trialPriceOf("1165.0000", R"("u":"-","w":"-",)"), 116500) << "no limits to pass";
  EXPECT_EQ(trialPriceOf("20000.0000", R"("u":"-","w":"-",)"), std::nullopt)
      << "ten times the reference and more";
}

// The fields as the answer carries them: a malformed one leaves its entry standing.
TEST(StateFields, ReadFromTheServicesAnswerAndAMalformedOneKeepsItsEntry) {
  const MisAnswer answer = parseMisAnswer(
      R"({"rtcode":"0000","msgArray":[)"
      R"({"c":"t00","ex":"tse","n":"指數","z":"17500.00","y":"17400.00","t":"08:45:05"},)"
      R"({"c":"2330","ex":"tse","n":"台積電","z":"-","y":"1055.0000","u":"1160.0000",)"
      R"("w":"950.0000","t":"08:45:05","ts":"1","pz":"1060.0000","ip":"0"},)"
      R"({"c":"3231","ex":"tse","n":"緯創","z":"110.0000","y":"100.0000","u":"110.0000",)"
      R"("w":"90.0000","t":"10:00:00","st":"10:00:00","rt":"99:99:99","ip":"x"}]})");
  ASSERT_EQ(answer.error, "");
  ASSERT_EQ(answer.quotes.size(), 3u);
  EXPECT_TRUE(answer.dropped.empty());
  const StateFields& trial = answer.quotes[1].stateFields;
  EXPECT_EQ(trial.time, "08:45:05");
  EXPECT_TRUE(trial.trial);
  EXPECT_EQ(trial.trialPrice, 106000);
  const StateFields& halted = answer.quotes[2].stateFields;
  EXPECT_EQ(halted.haltedSince, "10:00:00");
  EXPECT_EQ(halted.resumeAt, "");
  EXPECT_EQ(halted.postponed, Postponed::None);
  EXPECT_EQ(halted.ignored, std::vector<std::string>{"ip"});
}

TEST(TyphoonClosure, AnOldQuoteDateOverAnswersAndMinutesAfterTenPastNineClosesTheDay) {
  using namespace std::chrono;
  const sys_days wednesday = 2026y / 1 / 14;
  TradingDays closedDays;
  const auto none = DateVerdict::None;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(closedDays.checkQuoteDate("20260113", wednesday, at(9, 0, i)), none) << "too early";
  }
  EXPECT_EQ(closedDays.checkQuoteDate("2026011", wednesday, at(9, 10)), none) << "no date";
  EXPECT_EQ(closedDays.checkQuoteDate("20260115", wednesday, at(9, 10)), none) << "a future date";
  // Old dates in answers a minute apart: closed at the fifth, once five minutes have passed.
  for (int minute = 10; minute < 15; ++minute) {
    EXPECT_EQ(closedDays.checkQuoteDate("20260113", wednesday, at(9, minute)), none) << minute;
  }
  EXPECT_FALSE(closedDays.closed(wednesday));
  EXPECT_EQ(closedDays.checkQuoteDate("20260113", wednesday, at(9, 15)), DateVerdict::Closed);
  EXPECT_TRUE(closedDays.closed(wednesday));
  EXPECT_FALSE(closedDays.closed(wednesday + days(1))) << "the next day";
  // An answer of today's date opens the day again.
  EXPECT_EQ(closedDays.checkQuoteDate("20260114", wednesday, at(9, 16)), DateVerdict::Reopened);
  EXPECT_FALSE(closedDays.closed(wednesday));
}

TEST(TyphoonClosure, ManyOldDatesWithinAMinuteOrAfterTodaysCloseNothing) {
  using namespace std::chrono;
  const sys_days wednesday = 2026y / 1 / 14;
  TradingDays closedDays;
  for (int i = 0; i < 20; ++i) closedDays.checkQuoteDate("20260113", wednesday, at(9, 15, i));
  EXPECT_FALSE(closedDays.closed(wednesday)) << "answers enough, minutes not";
  // Once an answer was dated today the day trades: old dates after it are stale entries.
  closedDays.checkQuoteDate("20260114", wednesday, at(9, 16));
  for (int minute = 17; minute < 40; ++minute) {
    EXPECT_EQ(closedDays.checkQuoteDate("20260113", wednesday, at(9, minute)), DateVerdict::None);
  }
  EXPECT_FALSE(closedDays.closed(wednesday));
  // The next day starts afresh.
  for (int minute = 10; minute <= 20; ++minute) {
    closedDays.checkQuoteDate("20260114", wednesday + days(1), at(9, minute));
  }
  EXPECT_TRUE(closedDays.closed(wednesday + days(1)));
}

TEST(TradedDay, ADateOfTodayBeatsAListedHolidayAndAWeekend) {
  using namespace std::chrono;
  const sys_days wednesday = 2026y / 1 / 14;
  const sys_days saturday = 2026y / 1 / 17;
  TradingDays days;
  HolidayList list;
  list.closed = {wednesday, wednesday + std::chrono::days(1)};
  days.setList(list);
  ASSERT_TRUE(days.closed(wednesday));
  EXPECT_EQ(days.checkQuoteDate("20260113", wednesday, at(10, 0)), DateVerdict::None);
  EXPECT_TRUE(days.closed(wednesday)) << "an old date on a listed holiday is what it says";
  EXPECT_EQ(days.checkQuoteDate("20260114", wednesday, at(10, 0)), DateVerdict::Reopened);
  EXPECT_FALSE(days.closed(wednesday));
  EXPECT_TRUE(days.closed(wednesday + std::chrono::days(1))) << "the next listed day stays";
  EXPECT_TRUE(days.closed(saturday));
  EXPECT_EQ(days.checkQuoteDate("20260117", saturday, at(9, 0)), DateVerdict::Reopened);
  EXPECT_FALSE(days.closed(saturday));
}

// A code's page data at a moment: the stale quote keeps its price and says its age; a trial
// shows its price.
TEST(PageDataWithState, StaleOverAnyStateInTradingHoursWithItsAge) {
  ServiceStockQuote q;
  q.nameBig5 = "x";
  q.price = 11000;
  q.lastTrade = 11000;
  q.previousClose = 10000;
  q.limitUp = 11000;
  q.limitDown = 9000;
  q.stateFields.time = "10:15:30";
  q.answeredAt = Clock::time_point() + 1h;
  const struct {
    const char* label;
    MarketState market;
    Clock::duration age;
    QuoteState state;
    std::optional<int> staleSeconds;
  } cases[] = {
      {"fresh_at_the_limit", MarketState::Open, 59s, QuoteState::LimitUp, std::nullopt},
      {"stale_at_sixty_seconds", MarketState::Open, 60s, QuoteState::Stale, 60},
      {"stale_in_the_trial", MarketState::Trial, 210s, QuoteState::Stale, 210},
      {"old_but_closed", MarketState::Closed, 3h, QuoteState::LimitUp, std::nullopt},
      {"old_on_a_holiday", MarketState::Holiday, 30h, QuoteState::LimitUp, std::nullopt},
  };
  for (const auto& c : cases) {
    const PageMoment moment{at(10, 20), c.market, q.answeredAt + c.age, kStaleAfter};
    const site::StockPageData page = pageDataWithState("1234", q, moment);
    ASSERT_TRUE(page.details) << c.label;
    EXPECT_EQ(page.details->state, c.state) << c.label;
    EXPECT_EQ(page.details->staleSeconds, c.staleSeconds) << c.label;
    EXPECT_EQ(page.details->market, c.market) << c.label;
    EXPECT_EQ(page.details->time, "10:15:30") << c.label;
    EXPECT_EQ(page.price, 11000) << c.label;
  }
  q.stateFields.trial = true;
  q.stateFields.trialPrice = 10500;
  const site::StockPageData trial =
      pageDataWithState("1234", q, PageMoment{at(8, 45), MarketState::Trial, q.answeredAt});
  EXPECT_EQ(trial.details->state, QuoteState::Trial);
  EXPECT_EQ(trial.price, 10500);
  EXPECT_EQ(trial.reference, 10000) << "its change against yesterday's close";
}

}  // namespace
}  // namespace twticker::relay
