// What a code and the market are doing, from the service's fields, the clock and the calendar:
// pure functions, so that each rule and its boundaries are tested on their own.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "page_form/quote_state.h"
#include "relay/state_fields.h"

namespace twticker::relay {

// A moment in Taipei (UTC+8 all year): its day and the second of that day.
struct TaipeiTime {
  std::chrono::year_month_day day;
  int second = 0;  // 0 to 86399
};
TaipeiTime taipeiTime(std::chrono::system_clock::time_point at);

// "HH:MM:SS" as a second of the day.
constexpr int secondOfDay(int hours, int minutes, int seconds = 0) {
  return hours * 3600 + minutes * 60 + seconds;
}

// The trial matching before the open (08:30 to 09:00) and before the close (13:25 to 13:30).
bool inTrialWindow(int second);

// The market at a second of a day: Holiday on a closed day, else Trial in the trial windows, Open
// from 09:00 to 13:25, Closed before and after.
MarketState marketStateAt(int second, bool closedDay);

// What a code's last good quote says, with its fields.
struct StateInputs {
  std::optional<Cents> lastTrade, bid, ask, limitUp, limitDown;
  StateFields stateFields;
  std::optional<int> answeredSecond{};  // the second of today the fields were answered at
};

struct StateOutcome {
  QuoteState state = QuoteState::Normal;
  std::string resume;               // "HH:MM:SS" a halt ends, when known
  std::optional<Cents> shownPrice;  // the trial price, while a trial shows
};

// The state of a code at a second of the day, first of: Halted ("st" no later than the clock),
// OpenDelayed, CloseDelayed or Postponed ("ip"), Trial ("ts" inside a trial window, or answered
// inside one with no answer since: the switch at 09:00 or 13:30 is not seen until an answer after
// it), LimitUp (the last trade or the best bid at "u"), LimitDown (the last trade or the best ask
// at "w"), Normal.
StateOutcome quoteStateOf(const StateInputs& inputs, int second);

// A quote no good answer has covered for `staleAfter` or longer is stale (in trading hours).
inline constexpr std::chrono::seconds kStaleAfter{60};
bool isStale(std::chrono::steady_clock::duration age,
             std::chrono::steady_clock::duration staleAfter);

// The part of the day that sets how often the relay refreshes.
enum class DayPart { Trading, OffHours, ClosedDay };
DayPart dayPartAt(std::chrono::system_clock::time_point at, bool closedDay);

}  // namespace twticker::relay
