// What the day's chart shows of a day record (page_form/day_record.h): the points that passed,
// the price range drawn, whether the limits are drawn, the volume per interval, and the day in
// numbers (open, high, low, last) for the words that sum it up.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "page_form/day_record.h"

namespace twticker {

// The chart's time axis runs from the first trial at 08:30 to the close at 13:30.
inline constexpr int kChartFirstSecond = kDayFirstSecond;
inline constexpr int kChartLastSecond = kDayCloseSecond;
// A bar of volume per five minutes: sixty across the day.
inline constexpr int kVolumeIntervalSeconds = 300;
inline constexpr int kVolumeIntervalCount = (kChartLastSecond - kChartFirstSecond) / 300;
// The limits are drawn when the day came within this share of them (in hundredths of a percent).
inline constexpr std::int64_t kLimitNearBasisPoints = 200;

struct ChartMark {
  int second = 0;
  std::int64_t price = 0;
};

struct DaySummary {
  ChartMark open, high, low, last;  // of the matched trades; trial prices left out
  std::int64_t changeSinceOpen = 0;
};

struct DayChart {
  DayRecord record;
  std::int64_t top = 0, bottom = 0;  // the price range drawn, the reference in its middle
  bool limitUpShown = false, limitDownShown = false;
  std::vector<std::int64_t> intervalVolumes;  // kVolumeIntervalCount bars
  std::int64_t largestVolume = 0;
  std::optional<DaySummary> summary;  // none without a matched trade
};

// The chart of a record's text: none when the bytes are no record. Points that do not pass the
// record's checks are not drawn.
std::optional<DayChart> dayChartOf(std::string_view text);
DayChart dayChartOf(DayRecord record);

// Where a second of the day and a price stand in the chart, from 0 (left, bottom) to 1.
double chartX(int second);
double chartY(const DayChart& chart, std::int64_t price);

}  // namespace twticker
