// The day record: one code's trades of one session (or the index's values), as the relays serve
// it beside the pages and as the ticker draws it. A small, versioned, line-based ASCII text:
//
//   twticker-day 1
//   code 2330
//   date 20270104
//   reference 545.00
//   limits 599.00 491.00
//   08:59:55 546.00 0 trial
//   09:00:05 546.00 1234
//   end
//
// After the header (the code, the day as YYYYMMDD, yesterday's close and, for a stock, the day's
// limits), one line per point: the time of the trade, its price and the day's volume so far
// (lots; for the index as its own series counts), "trial" for a trial match. Points stand in
// time order; "end" closes a whole record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twticker {

inline constexpr std::string_view kDayRecordPath = "/q/d";
inline constexpr std::string_view kDayRecordFirstLine = "twticker-day 1";
inline constexpr std::string_view kDayRecordEnd = "end";
inline constexpr std::string_view kTrialWord = "trial";
// The index's code in a request for its record ("/q/d?s=t00").
inline constexpr std::string_view kIndexRecordCode = "t00";

// The day the record spans: the trial matching from 08:30, the open at 09:00, the closing trial
// from 13:25 and the close at 13:30 (its match stamped within that minute).
inline constexpr int kDayFirstSecond = 8 * 3600 + 30 * 60;
inline constexpr int kDayOpenSecond = 9 * 3600;
inline constexpr int kDayClosingTrialSecond = 13 * 3600 + 25 * 60;
inline constexpr int kDayCloseSecond = 13 * 3600 + 30 * 60;
inline constexpr int kDayLastSecond = kDayCloseSecond + 59;

// Points in one record: 08:30 to 13:30 at one point per 5 s (the service's own pace) is 3,600;
// the session from 09:00 alone is 3,240.
inline constexpr std::size_t kMaxDayPoints = 3600;
// The longest line written ("13:30:59 99999.99 4000000000 trial") is 35 bytes; past this a line
// is none of ours.
inline constexpr std::size_t kMaxDayLineBytes = 64;
// A whole record: the header and kMaxDayPoints full lines, with room.
inline constexpr std::size_t kMaxDayRecordBytes = 1024 + kMaxDayPoints * 40;
// Hundredths: no stock trades at 100,000 and the index stands far below it.
inline constexpr std::int64_t kMaxDayPrice = 10'000'000;
// The day's volume so far: no code trades four billion lots a day.
inline constexpr std::int64_t kMaxDayVolume = 4'000'000'000;

// One point of the day, 12 bytes so that a relay keeps thousands per code cheaply.
struct DayPoint {
  std::uint16_t sinceFirst = 0;  // seconds since kDayFirstSecond
  bool trial = false;
  std::int32_t price = 0;    // hundredths
  std::uint32_t volume = 0;  // the day's so far
  int second() const { return kDayFirstSecond + sinceFirst; }
  bool operator==(const DayPoint&) const = default;
};
static_assert(sizeof(DayPoint) == 12);

struct DayRecord {
  std::string code;                                // letters and digits, at most 6
  std::string date;                                // YYYYMMDD, Taipei
  std::int64_t reference = 0;                      // yesterday's close, hundredths
  std::optional<std::int64_t> limitUp, limitDown;  // a stock's; the index has none
  std::vector<DayPoint> points;
};

// A point at `second` of the day (seconds since midnight); none outside the record's span or
// for a price or volume out of bounds. Whether it fits the record is pointFits().
std::optional<DayPoint> dayPoint(int second, std::int64_t price, std::int64_t volume, bool trial);

// Whether `point` may follow the record's points: not before the last one in time, its volume
// not below the last one's, its price within the day's limits (without limits within a tenth and
// ten times yesterday's close), and room left.
bool pointFits(const DayRecord& record, const DayPoint& point);

// The record as text; the points as they are (the writer checked each with pointFits()).
std::string writeDayRecord(const DayRecord& record);

struct DayRecordRead {
  std::optional<DayRecord> record;  // none: the bytes are no record (or an unknown version)
  std::size_t refused = 0;          // point lines that were bad or did not fit, left out
  bool complete = false;            // "end" was read
};

// Reads a record, bounded: more than kMaxDayRecordBytes, or a header that is not ours, give no
// record; a point line that is bad, out of the day, out of order, absurd or past kMaxDayPoints is
// left out and counted, and the rest still read.
DayRecordRead readDayRecord(std::string_view text);

// "HH:MM:SS" of a second of the day, and back (none for anything else).
std::string clockText(int second);
std::optional<int> clockSecond(std::string_view text);
// 54500 as "545.00"; "545.00", "545.5" or "545" as 54500 (none for anything else).
std::string hundredthsText(std::int64_t value);
std::optional<std::int64_t> hundredthsOf(std::string_view text);

}  // namespace twticker
