// The relay's record of the trading day.
#include "relay/day_book.h"

#include <algorithm>

namespace twticker::relay {
namespace {

// A code's points grow by doubling from this many, never past kMaxDayPoints: a code that trades
// seldom takes little room, a busy one at most the bound.
constexpr std::size_t kFirstPointRoom = 64;

bool samePlace(const DayPoint& a, const DayPoint& b) {
  return a.price == b.price && a.volume == b.volume && a.trial == b.trial;
}

std::string_view nextLine(std::string_view& text) {
  const std::size_t newline = text.find('\n');
  const std::string_view line = text.substr(0, newline);
  text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
  return line;
}

}  // namespace

std::optional<LastTrade> lastTradeOf(const ServiceStockQuote& quote) {
  const std::int64_t volume = quote.figures.volume.value_or(0);
  if (quote.stateFields.trial && quote.stateFields.trialPrice) {
    const std::optional<int> second = clockSecond(quote.stateFields.time);
    if (!second) return std::nullopt;
    return LastTrade{*second, *quote.stateFields.trialPrice, volume, true, quote.lastTradeDate};
  }
  if (!quote.lastTrade) return std::nullopt;
  // The trade's own time when the book knows it, else the answer's.
  const std::optional<int> second =
      clockSecond(quote.lastTradeTime.empty() ? quote.stateFields.time : quote.lastTradeTime);
  if (!second) return std::nullopt;
  return LastTrade{*second, *quote.lastTrade, volume, false, quote.lastTradeDate};
}

void DayBook::startDay(const std::string& date) {
  if (date == m_date) return;
  m_date = date;
  m_codes.clear();
  m_index = DayRecord{};
  m_changed = true;
}

void DayBook::add(DayRecord& record, const DayPoint& point) {
  if (!record.points.empty() && samePlace(record.points.back(), point)) return;
  if (!pointFits(record, point)) return;
  if (record.points.size() == record.points.capacity()) {
    record.points.reserve(
        std::min(kMaxDayPoints, std::max(kFirstPointRoom, record.points.capacity() * 2)));
  }
  record.points.push_back(point);
  m_changed = true;
}

void DayBook::record(const QuoteBook& book, const std::vector<std::string>& codes,
                     const MisAnswer& answer) {
  for (const std::string& code : codes) {
    const ServiceStockQuote* quote = book.quote(code);
    if (!quote || quote->previousClose <= 0) continue;
    DayRecord& record = m_codes[code];
    record.code = code;
    record.date = m_date;
    record.reference = quote->previousClose;
    if (quote->limitUp && quote->limitDown && *quote->limitDown <= quote->previousClose &&
        quote->previousClose <= *quote->limitUp) {
      record.limitUp = quote->limitUp;
      record.limitDown = quote->limitDown;
    }
    const std::optional<LastTrade> trade = lastTradeOf(*quote);
    if (!trade || (!trade->date.empty() && trade->date != m_date)) continue;
    if (const auto point = dayPoint(trade->second, trade->price, trade->volume, trade->trial)) {
      add(record, *point);
    }
  }
  std::erase_if(m_codes, [&](const auto& entry) { return !book.watched(entry.first); });
  recordIndex(answer);
}

void DayBook::recordIndex(const MisAnswer& answer) {
  for (const MisQuote& q : answer.quotes) {
    if (q.code != kIndexCode || q.exchange != "tse" || q.previousClose <= 0) continue;
    m_index.code = std::string(kIndexRecordCode);
    m_index.date = m_date;
    m_index.reference = q.previousClose;
    const std::optional<int> second = clockSecond(q.stateFields.time);
    if (!q.lastTrade || !second) return;
    // The index's "v" is the turnover, not a volume of lots: its points carry none.
    if (const auto point = dayPoint(*second, *q.lastTrade, 0, false)) add(m_index, *point);
    return;
  }
}

void DayBook::addIndexSeries(const std::vector<DayPoint>& series) {
  DayRecord merged = m_index;
  merged.points.clear();
  const int ownFirst = m_index.points.empty() ? kDayLastSecond + 1 : m_index.points[0].second();
  for (const DayPoint& point : series) {
    if (point.second() < ownFirst && pointFits(merged, point)) merged.points.push_back(point);
  }
  for (const DayPoint& point : m_index.points) {
    if (pointFits(merged, point)) merged.points.push_back(point);
  }
  m_index = std::move(merged);
  m_changed = true;
}

std::optional<std::string> DayBook::recordText(std::string_view code) const {
  if (code == kIndexRecordCode) {
    if (m_index.reference <= 0) return std::nullopt;
    return writeDayRecord(m_index);
  }
  const auto it = m_codes.find(code);
  if (it == m_codes.end()) return std::nullopt;
  return writeDayRecord(it->second);
}

std::string DayBook::cacheText() const {
  std::string text(kDayCacheFirstLine);
  text += "\ndate " + m_date + "\n";
  if (m_index.reference > 0) text += writeDayRecord(m_index);
  for (const auto& [code, record] : m_codes) text += writeDayRecord(record);
  m_changed = false;
  return text;
}

bool DayBook::loadCache(std::string_view text, std::string& why) {
  if (text.size() > kMaxDayCacheBytes) return (why = "too large", false);
  if (nextLine(text) != kDayCacheFirstLine) return (why = "not a day record of ours", false);
  if (nextLine(text) != "date " + m_date) return (why = "of another day", false);
  std::map<std::string, DayRecord, std::less<>> codes;
  DayRecord index;
  while (!text.empty()) {
    // One record runs to its "end" line.
    const std::size_t end = text.find("\nend\n");
    if (end == std::string_view::npos) return (why = "cut short", false);
    const DayRecordRead read = readDayRecord(text.substr(0, end + 5));
    text.remove_prefix(end + 5);
    if (!read.record || !read.complete || read.refused > 0 || read.record->date != m_date) {
      return (why = "corrupt", false);
    }
    DayRecord& slot = read.record->code == kIndexRecordCode ? index : codes[read.record->code];
    if (!slot.code.empty() || codes.size() > kMaxWatchedCodes) return (why = "corrupt", false);
    slot = std::move(*read.record);
  }
  m_codes = std::move(codes);
  m_index = std::move(index);
  m_changed = false;
  return true;
}

std::size_t DayBook::pointCount() const {
  std::size_t count = m_index.points.size();
  for (const auto& [code, record] : m_codes) count += record.points.size();
  return count;
}

}  // namespace twticker::relay
