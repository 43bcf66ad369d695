// The rules of a code's and the market's state.
#include "relay/quote_state_rules.h"

#include <string_view>

#include "relay/market_hours.h"

namespace twticker::relay {
namespace {

constexpr int kTrialOpenStart = secondOfDay(8, 30);
constexpr int kOpen = secondOfDay(9, 0);
constexpr int kTrialCloseStart = secondOfDay(13, 25);
constexpr int kClose = secondOfDay(13, 30);
// A halt's start may run ahead of the relay's clock by this much (the two clocks differ); one
// further ahead ("since 23:00:00" at 10:00) is no halt of today's.
constexpr int kHaltClockSlack = 60;

// "HH:MM:SS" (known to be a clock time) as a second of the day.
int secondOf(std::string_view time) {
  const auto two = [&](std::size_t at) { return (time[at] - '0') * 10 + (time[at + 1] - '0'); };
  return secondOfDay(two(0), two(3), two(6));
}

bool haltBegun(const std::string& since, int second) {
  return since.size() == 8 && secondOf(since) <= second + kHaltClockSlack;
}

bool trialShows(const StateInputs& in, int second) {
  if (!in.stateFields.trial) return false;
  if (inTrialWindow(second)) return true;
  return in.answeredSecond && inTrialWindow(*in.answeredSecond) && *in.answeredSecond <= second;
}

}  // namespace

TaipeiTime taipeiTime(std::chrono::system_clock::time_point at) {
  using namespace std::chrono;
  const auto taipei = floor<seconds>(at.time_since_epoch()) + hours(8);
  const auto day = floor<days>(taipei);
  return {year_month_day(sys_days(day)), static_cast<int>((taipei - day).count())};
}

bool inTrialWindow(int second) {
  return (second >= kTrialOpenStart && second < kOpen) ||
         (second >= kTrialCloseStart && second < kClose);
}

MarketState marketStateAt(int second, bool closedDay) {
  if (closedDay) return MarketState::Holiday;
  // Before the day's first trial the day has not traded yet: not 收盤 of a session to come.
  if (second < kTrialOpenStart) return MarketState::PreOpen;
  if (inTrialWindow(second)) return MarketState::Trial;
  if (second >= kOpen && second < kTrialCloseStart) return MarketState::Open;
  return MarketState::Closed;
}

StateOutcome quoteStateOf(const StateInputs& in, int second) {
  StateOutcome out;
  const StateFields& f = in.stateFields;
  if (haltBegun(f.haltedSince, second)) {
    out.state = QuoteState::Halted;
    out.resume = f.resumeAt;
  } else if (f.postponed == Postponed::Open) {
    out.state = QuoteState::OpenDelayed;
  } else if (f.postponed == Postponed::Close) {
    out.state = QuoteState::CloseDelayed;
  } else if (f.postponed == Postponed::Unclaimed) {
    out.state = QuoteState::Postponed;
  } else if (trialShows(in, second)) {
    out.state = QuoteState::Trial;
    out.shownPrice = f.trialPrice;
  } else if (in.limitUp && (in.lastTrade == in.limitUp || in.bid == in.limitUp)) {
    out.state = QuoteState::LimitUp;
  } else if (in.limitDown && (in.lastTrade == in.limitDown || in.ask == in.limitDown)) {
    out.state = QuoteState::LimitDown;
  }
  return out;
}

bool isStale(std::chrono::steady_clock::duration age,
             std::chrono::steady_clock::duration staleAfter) {
  return age >= staleAfter;
}

DayPart dayPartAt(std::chrono::system_clock::time_point at, bool closedDay) {
  if (closedDay) return DayPart::ClosedDay;
  return inTradingHours(at) ? DayPart::Trading : DayPart::OffHours;
}

}  // namespace twticker::relay
