// The index's minute series of the day from the exchange's service (getOhlc.jsp), read with every
// bound checked.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "page_form/day_record.h"

namespace twticker::relay {

inline constexpr std::string_view kIndexSeriesTarget = "/stock/api/getOhlc.jsp?ex=tse&ch=t00.tw";
// The day's minutes from 08:30 to the index's last value after 13:30 are some 310; the answer is
// a few tens of KB.
inline constexpr std::size_t kMaxIndexSeriesPoints = 400;
inline constexpr std::size_t kMaxIndexSeriesBytes = 512 * 1024;

struct IndexSeries {
  std::vector<DayPoint> points;  // in the answer's order; those that are no point left out
  std::size_t refused = 0;
  std::string error;  // empty when the answer was read
};

// The answer is an object whose "ohlcArray" lists the minutes as {"t", "c", "s"}: the time
// ("0901", "090100", "09:01" or "09:01:00"), the index's value then, and an amount of the minute
// that the relay does not plot (the service does not say what it counts). Any other key is
// skipped; a point without a time of the day or a value is left out.
IndexSeries parseIndexSeries(std::string_view body);

}  // namespace twticker::relay
