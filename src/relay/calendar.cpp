// The holiday schedule read with the relay's JSON reader, and the closed days.
#include "relay/calendar.h"

#include "relay/json_reader.h"

namespace twticker::relay {
namespace {

using Token = JsonReader::Token;
using namespace std::chrono;

// The list's rows nest no deeper than an array of objects of strings.
constexpr std::size_t kMaxCalendarDepth = 4;
constexpr std::size_t kMaxCalendarStringBytes = 1024;

std::optional<int> digits(std::string_view text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "1150101" (the Republic's year 115 is 2026) or "20260101".
std::optional<sys_days> listedDay(std::string_view text) {
  if (text.size() == 8) return dayOf(text);
  if (text.size() != 7) return std::nullopt;
  const auto roc = digits(text.substr(0, 3));
  if (!roc) return std::nullopt;
  return dayOf(std::to_string(*roc + 1911) + std::string(text.substr(3)));
}

bool namesTradingDay(std::string_view name) {
  return name.find("開始交易") != std::string_view::npos ||
         name.find("最後交易") != std::string_view::npos ||
         name.find("補行交易") != std::string_view::npos;
}

// One row: its name and date; false when it lacks either or the text ends in an error.
bool readRow(JsonReader& json, HolidayList& list, std::string& error) {
  std::optional<std::string> name;
  std::optional<std::string> date;
  for (Token t = json.next(); t != Token::EndObject; t = json.next()) {
    if (t != Token::Key) return false;
    const std::string key = json.text();
    const Token value = json.next();
    if ((key == "Name" || key == "Date") && value == Token::String) {
      (key == "Name" ? name : date) = json.text();
    } else if (!json.skipValue(value)) {
      return false;
    }
  }
  const auto day = date ? listedDay(*date) : std::nullopt;
  if (!name || !day) {
    error = "a row without a name or a possible date";
    return false;
  }
  (namesTradingDay(*name) ? list.trading : list.closed).insert(*day);
  return true;
}

}  // namespace

std::optional<sys_days> dayOf(std::string_view text) {
  const auto value = text.size() == 8 ? digits(text) : std::nullopt;
  if (!value) return std::nullopt;
  const year_month_day ymd{year(*value / 10000), month(*value / 100 % 100), day(*value % 100)};
  if (!ymd.ok()) return std::nullopt;
  return sys_days(ymd);
}

ParsedHolidays parseHolidaySchedule(std::string_view text) {
  ParsedHolidays parsed;
  if (text.size() > kMaxCalendarBytes) {
    parsed.error = "over " + std::to_string(kMaxCalendarBytes) + " bytes";
    return parsed;
  }
  JsonReader json(text, kMaxCalendarDepth, kMaxCalendarStringBytes);
  HolidayList list;
  std::size_t rows = 0;
  if (json.next() != Token::BeginArray) {
    parsed.error = json.error().empty() ? "not a JSON array" : "not JSON: " + json.error();
    return parsed;
  }
  for (Token t = json.next(); t != Token::EndArray; t = json.next()) {
    std::string why;
    if (t != Token::BeginObject || ++rows > kMaxCalendarRows || !readRow(json, list, why)) {
      parsed.error = !why.empty()              ? why
                     : rows > kMaxCalendarRows ? "too many rows"
                     : t != Token::BeginObject ? "a row that is not an object"
                                               : "not JSON: " + json.error();
      return parsed;
    }
  }
  if (json.next() != Token::End) {
    parsed.error = "not JSON: " + json.error();
  } else if (rows == 0) {
    parsed.error = "an empty list";
  } else {
    parsed.list = std::move(list);
  }
  return parsed;
}

bool TradingDays::closedByCalendar(sys_days day) const {
  if (m_list && m_list->trading.contains(day)) return false;
  if (m_list && m_list->closed.contains(day)) return true;
  return weekday(day).iso_encoding() >= 6;
}

bool TradingDays::closed(sys_days day) const {
  if (m_tradedDay == day) return false;
  return m_typhoonDay == day || closedByCalendar(day);
}

DateVerdict TradingDays::checkQuoteDate(std::string_view quoteDate, sys_days today, int second) {
  const auto quoted = dayOf(quoteDate);
  if (!quoted || *quoted > today) return DateVerdict::None;
  if (*quoted == today) {
    const bool wasClosed = closed(today);
    m_tradedDay = today;
    m_typhoonDay.reset();
    m_oldDateSince.reset();
    m_oldDateAnswers = 0;
    return wasClosed ? DateVerdict::Reopened : DateVerdict::None;
  }
  // A day seen trading stays open: old dates after it are the service's stale entries.
  if (second < kQuoteDateCheckSecond || closed(today) || m_tradedDay == today) {
    return DateVerdict::None;
  }
  const sys_seconds moment = today + seconds(second);
  if (!m_oldDateSince || floor<days>(*m_oldDateSince) != today) {
    m_oldDateSince = moment;
    m_oldDateAnswers = 0;
  }
  ++m_oldDateAnswers;
  if (m_oldDateAnswers < kOldDateAnswersMeaningClosed ||
      moment - *m_oldDateSince < kOldDateSpanMeaningClosed) {
    return DateVerdict::None;
  }
  m_typhoonDay = today;
  return DateVerdict::Closed;
}

}  // namespace twticker::relay
