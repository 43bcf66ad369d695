// The relay's record of the trading day: for each watched code one point per good answer whose
// last trade or volume changed, and for the index its minute series of the day extended by the
// relay's own answers. Served at kDayRecordPath beside the pages and kept in the cache folder.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "page_form/day_record.h"
#include "relay/mis_answer.h"
#include "relay/quote_book.h"

namespace twticker::relay {

// What the day record plots for a quote: the last trade the book holds (a trial match as such),
// with its time, its date when known and the day's volume; none before the day's first.
struct LastTrade {
  int second = 0;
  Cents price = 0;
  std::int64_t volume = 0;
  bool trial = false;
  std::string date;  // YYYYMMDD; empty when the answers did not say
};
std::optional<LastTrade> lastTradeOf(const ServiceStockQuote& quote);

class DayBook {
 public:
  // The Taipei day (YYYYMMDD) the record is of; another day empties it.
  void startDay(const std::string& date);
  const std::string& date() const { return m_date; }

  // After a good answer to a query for `codes`: a point for each whose last trade or volume
  // changed, and one for the index when its value did. Codes no longer watched are dropped, so
  // that the record holds at most the watched codes.
  void record(const QuoteBook& book, const std::vector<std::string>& codes,
              const MisAnswer& answer);
  // The index's minute series of the day: its points before the relay's own first one.
  void addIndexSeries(const std::vector<DayPoint>& series);
  bool hasIndexReference() const { return m_index.reference > 0; }

  // The record of a code (kIndexRecordCode for the index) as text; none when there is none.
  std::optional<std::string> recordText(std::string_view code) const;

  // Every record of the day, for the cache file; and the same read back (false, with why, for
  // text that is not a whole cache of `date`'s).
  std::string cacheText() const;
  bool loadCache(std::string_view text, std::string& why);
  // Whether a point was added since the last cacheText().
  bool changedSinceSaved() const { return m_changed; }

  std::size_t codeCount() const { return m_codes.size(); }
  std::size_t pointCount() const;

 private:
  void add(DayRecord& record, const DayPoint& point);
  void recordIndex(const MisAnswer& answer);

  std::string m_date;
  std::map<std::string, DayRecord, std::less<>> m_codes;
  DayRecord m_index;
  mutable bool m_changed = false;
};

// The cache file's first line, before the records of one day.
inline constexpr std::string_view kDayCacheFirstLine = "quote-relay-day 1";
// A cache holds one record per watched code and the index's.
inline constexpr std::size_t kMaxDayCacheBytes = (kMaxWatchedCodes + 1) * kMaxDayRecordBytes;

}  // namespace twticker::relay
