// A code's page data with its state: what its last good quote says at the moment the page is made.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "relay/quote_book.h"
#include "relay/quote_state_rules.h"

namespace twticker::relay {

// Why the service gives no fresh quotes, while it fails: a kReason* id of the page's form, the
// minutes until a blocking service is asked again, the time ("HH:MM:SS", Taipei) of the last good
// answer; empty when it does not fail.
struct ServiceTrouble {
  std::string_view reason;
  std::optional<int> waitMinutes;
  std::string lastGood;
};

// "HH:MM:SS" of a moment in Taipei.
std::string taipeiClockText(std::chrono::system_clock::time_point at);

// The moment a page is made at: Taipei's second of the day and the market's state, the steady
// clock for the quote's age, and the age from which a quote is stale in trading hours.
struct PageMoment {
  int taipeiSecond = 0;
  MarketState market = MarketState::Unknown;
  Clock::time_point now;
  Clock::duration staleAfter = kStaleAfter;
  std::chrono::sys_days today{};  // in Taipei
  // Whether a day did not trade; none: weekends alone.
  std::function<bool(std::chrono::sys_days)> closedDay{};
  ServiceTrouble trouble{};
};

// The page data of a quote (its views point into `code` and `quote`) with the state element's
// details: the state by the rules (a trial answered in a trial window carries past its end until
// a later answer), Stale over any of them once the quote is `staleAfter` old while the market
// trades, or at any time when its last answer came during a session (the session's end was never
// seen, so its price is no close), the trial price in the price's place while a trial shows. A
// stale quote says why (the moment's trouble) and the time of its last good answer.
site::StockPageData pageDataWithState(std::string_view code, const ServiceStockQuote& quote,
                                      const PageMoment& moment);

}  // namespace twticker::relay
