// The day's chart, worked out from a record before anything is drawn.
#include "core/day_chart.h"

#include <algorithm>

namespace twticker {
namespace {

bool near(std::int64_t price, std::int64_t limit) {
  const std::int64_t distance = price > limit ? price - limit : limit - price;
  return distance * 10000 <= limit * kLimitNearBasisPoints;
}

std::optional<DaySummary> summaryOf(const DayRecord& record) {
  std::optional<DaySummary> summary;
  for (const DayPoint& p : record.points) {
    if (p.trial) continue;
    const ChartMark mark{p.second(), p.price};
    if (!summary) {
      summary = DaySummary{mark, mark, mark, mark, 0};
      continue;
    }
    if (p.price > summary->high.price) summary->high = mark;
    if (p.price < summary->low.price) summary->low = mark;
    summary->last = mark;
  }
  if (summary) summary->changeSinceOpen = summary->last.price - summary->open.price;
  return summary;
}

// The day's volume by interval: what each point added to the day's count so far.
void countVolumes(DayChart& chart) {
  chart.intervalVolumes.assign(kVolumeIntervalCount, 0);
  std::uint32_t before = 0;
  for (const DayPoint& p : chart.record.points) {
    const int interval = std::clamp((p.second() - kChartFirstSecond) / kVolumeIntervalSeconds, 0,
                                    kVolumeIntervalCount - 1);
    chart.intervalVolumes[static_cast<std::size_t>(interval)] +=
        p.volume >= before ? p.volume - before : 0;
    before = p.volume;
  }
  chart.largestVolume =
      *std::max_element(chart.intervalVolumes.begin(), chart.intervalVolumes.end());
}

// The range drawn: the reference in the middle, every point and the limits drawn within it.
void frame(DayChart& chart) {
  const DayRecord& r = chart.record;
  std::int64_t reach = std::max<std::int64_t>(r.reference / 200, 1);  // half a percent at least
  std::int64_t high = r.reference, low = r.reference;
  for (const DayPoint& p : r.points) {
    high = std::max<std::int64_t>(high, p.price);
    low = std::min<std::int64_t>(low, p.price);
  }
  reach = std::max({reach, high - r.reference, r.reference - low});
  if (!r.points.empty() && r.limitUp && r.limitDown) {
    chart.limitUpShown = near(high, *r.limitUp);
    chart.limitDownShown = near(low, *r.limitDown);
    if (chart.limitUpShown) reach = std::max(reach, *r.limitUp - r.reference);
    if (chart.limitDownShown) reach = std::max(reach, r.reference - *r.limitDown);
  }
  reach += std::max<std::int64_t>(reach / 20, 1);  // room above the highest line
  chart.top = r.reference + reach;
  chart.bottom = r.reference - reach;
}

}  // namespace

std::optional<DayChart> dayChartOf(std::string_view text) {
  DayRecordRead read = readDayRecord(text);
  if (!read.record) return std::nullopt;
  return dayChartOf(std::move(*read.record));
}

DayChart dayChartOf(DayRecord record) {
  DayChart chart;
  chart.record = std::move(record);
  chart.summary = summaryOf(chart.record);
  countVolumes(chart);
  frame(chart);
  return chart;
}

double chartX(int second) {
  const int clamped = std::clamp(second, kChartFirstSecond, kChartLastSecond);
  return static_cast<double>(clamped - kChartFirstSecond) / (kChartLastSecond - kChartFirstSecond);
}

double chartY(const DayChart& chart, std::int64_t price) {
  if (chart.top <= chart.bottom) return 0.5;
  return static_cast<double>(price - chart.bottom) / static_cast<double>(chart.top - chart.bottom);
}

}  // namespace twticker
