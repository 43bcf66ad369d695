// The day record on any bytes: only points that fit are kept, a record read back is written and
// read again the same, and the chart of it stands within its frame.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/day_chart.h"
#include "fuzz_check.h"
#include "page_form/day_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace twticker;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const DayRecordRead read = readDayRecord(text);
  if (!read.record) return 0;
  const DayRecord& record = *read.record;
  FUZZ_CHECK(record.points.size() <= kMaxDayPoints);
  DayRecord growing = record;
  growing.points.clear();
  for (const DayPoint& point : record.points) {
    FUZZ_CHECK(point.second() >= kDayFirstSecond && point.second() <= kDayLastSecond);
    FUZZ_CHECK(pointFits(growing, point));
    growing.points.push_back(point);
  }
  const DayRecordRead again = readDayRecord(writeDayRecord(record));
  FUZZ_CHECK(again.record && again.complete && again.refused == 0);
  FUZZ_CHECK(again.record->points == record.points && again.record->code == record.code &&
             again.record->reference == record.reference);
  const DayChart chart = dayChartOf(record);
  for (const DayPoint& point : chart.record.points) {
    const double y = chartY(chart, point.price);
    FUZZ_CHECK(y >= 0.0 && y <= 1.0);
  }
  return 0;
}
