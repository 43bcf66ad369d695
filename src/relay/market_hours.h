// When the exchanges trade: the relay refreshes often then and seldom otherwise.
#pragma once

#include <chrono>

namespace twticker::relay {

// Weekdays from 08:30 to 14:30 Taipei time (UTC+8 all year), the trial matching before the open
// and the after-hours trading included; outside them the answers do not change. Holidays are
// not known here: on one the relay refreshes as on any weekday.
bool inTradingHours(std::chrono::system_clock::time_point at);

}  // namespace twticker::relay
