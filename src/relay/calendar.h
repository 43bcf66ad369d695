// The exchange's published holiday schedule, and the closed days the relay knows of: weekends,
// the listed holidays, and a typhoon closure inferred from the service's quote date.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace twticker::relay {

// The exchange's open-data holiday schedule: one list a year.
inline constexpr std::string_view kDefaultCalendarUrl =
    "https://openapi.twse.com.tw/v1/holidaySchedule/holidaySchedule";
// A year's list is a few KB; anything past this is no list of the exchange's.
inline constexpr std::size_t kMaxCalendarBytes = 1024 * 1024;
// Rows in one list: a year has fewer than forty.
inline constexpr std::size_t kMaxCalendarRows = 2000;
// After this time of a trading day the service's quote date is today's; an older one, in
// answer after answer for minutes, means the market did not open (a typhoon closure, which no
// schedule lists). One old date among today's is a stale entry of the service's, no closure.
inline constexpr int kQuoteDateCheckSecond = 9 * 3600 + 10 * 60;
inline constexpr int kOldDateAnswersMeaningClosed = 5;
inline constexpr std::chrono::minutes kOldDateSpanMeaningClosed{5};

// What a quote date said of today.
enum class DateVerdict {
  None,      // nothing new
  Closed,    // today is closed from now on (a typhoon closure)
  Reopened,  // today trades after all: a closure inferred before, or a listed holiday
};

struct HolidayList {
  std::set<std::chrono::sys_days> closed;   // listed days without trading
  std::set<std::chrono::sys_days> trading;  // listed days that trade (開始交易, 最後交易)
};

struct ParsedHolidays {
  std::optional<HolidayList> list;
  std::string error;  // why there is no list
};

// The schedule as the exchange publishes it: a JSON array of objects with a "Name" and a "Date"
// (the Republic's year, month and day, "1150101", or "20260101"). A row whose name holds
// 開始交易, 最後交易 or 補行交易 names a trading day; every other row a closed day. Anything else
// (no array, a row without a name or a possible date, an empty list, over kMaxCalendarBytes) is no
// list.
ParsedHolidays parseHolidaySchedule(std::string_view json);

// "20260114" as a day; none when it is no possible date.
std::optional<std::chrono::sys_days> dayOf(std::string_view yyyymmdd);

// The closed days the relay knows of.
class TradingDays {
 public:
  // The list to go by; none: weekends alone.
  void setList(std::optional<HolidayList> list) { m_list = std::move(list); }
  bool hasList() const { return m_list.has_value(); }

  // Whether the exchanges do not trade on `day`: not when an answer was dated that day (it
  // traded, whatever a list says); else a weekend not listed as a trading day, a listed holiday,
  // or the day of a typhoon closure.
  bool closed(std::chrono::sys_days day) const;

  // An answer's quote date ("d" of the market index) at `second` of `today`. A date of today
  // says today trades (and reopens a day closed before); past 09:10 on a day that should trade
  // and has not been seen trading, an older date in kOldDateAnswersMeaningClosed answers in a row
  // over kOldDateSpanMeaningClosed closes today.
  DateVerdict checkQuoteDate(std::string_view quoteDate, std::chrono::sys_days today, int second);

 private:
  // Closed by the calendar alone: weekends and the list.
  bool closedByCalendar(std::chrono::sys_days day) const;

  std::optional<HolidayList> m_list;
  std::optional<std::chrono::sys_days> m_typhoonDay;
  std::optional<std::chrono::sys_days> m_tradedDay;  // an answer was dated this day
  // The run of answers with an old date: since when, and how many.
  std::optional<std::chrono::sys_seconds> m_oldDateSince;
  int m_oldDateAnswers = 0;
};

}  // namespace twticker::relay
