// When the exchanges trade.
#include "relay/market_hours.h"

namespace twticker::relay {

bool inTradingHours(std::chrono::system_clock::time_point at) {
  using namespace std::chrono;
  const auto taipei = floor<minutes>(at.time_since_epoch()) + hours(8);
  const auto day = floor<days>(taipei);
  // 1970-01-01 was a Thursday: weekday 0 is Monday here.
  const auto weekday = ((day.count() + 3) % 7 + 7) % 7;
  if (weekday >= 5) return false;
  const auto minute = (taipei - day).count();
  return minute >= 8 * 60 + 30 && minute <= 14 * 60 + 30;
}

}  // namespace twticker::relay
