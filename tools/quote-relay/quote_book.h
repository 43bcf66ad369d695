// The relay's cache: the codes clients watch, the last good quote of each, and the index.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quote-relay/mis_answer.h"
#include "quote-relay/pacer.h"
#include "quote-site/pages.h"

namespace twticker::relay {

// Each watched code costs two channels in the first query and one later; a few hundred keep the
// query's URL within what servers take (8 KiB).
inline constexpr std::size_t kMaxWatchedCodes = 200;

// The last good quote of one code, with its name already in Big5.
struct StockQuote {
  std::string exchange;  // "tse" or "otc"
  std::string nameBig5;
  std::string timeOfDay;  // "HH:MM", when the quote was taken
  Cents price = 0;
  Cents previousClose = 0;
  std::optional<Cents> lastTrade;  // the last "z" that was a number
  std::optional<Cents> bestBid, bestAsk, open, high, low;
  std::optional<std::int64_t> volume;
};

struct IndexQuote {
  std::string nameBig5;
  std::string timeOfDay;
  Cents value = 0;
  Cents previousClose = 0;
};

enum class CodeState {
  Waiting,  // asked for, no good answer has covered it yet
  Known,    // has a quote
  Unknown,  // neither exchange knows it, or it is no code a client may ask for
};

class QuoteBook {
 public:
  explicit QuoteBook(std::chrono::milliseconds expiry) : m_expiry(expiry) {}

  // A client asked for the code's page: it is watched from now on (up to kMaxWatchedCodes).
  CodeState request(std::string_view code, Clock::time_point now);
  // A client asked for the home page: the index is watched from now on.
  void requestIndex(Clock::time_point now);

  CodeState state(std::string_view code) const;
  bool indexWaiting() const { return m_indexWatched && !m_index; }
  // Whether a query must go soon: a code or the index waits for its first answer.
  bool anyWaiting() const;

  // Drops what nobody asked for within the expiry; then whether anything is left to refresh.
  bool dropExpired(Clock::time_point now);

  // The query's channels: "tse_t00.tw" and each watched code on its exchange, a code whose
  // exchange is not known yet on both ("tse_X.tw|otc_X.tw"), joined by "|".
  std::string channels() const;
  // The codes the query asks for, to hand back with its answer.
  std::vector<std::string> queriedCodes() const;

  // A good answer to a query for `queried`: a code it covers gets its quote, a waiting code it
  // lacks is unknown, a known code it lacks keeps its last quote.
  void apply(const std::vector<MisQuote>& quotes, const std::vector<std::string>& queried);

  const StockQuote* quote(std::string_view code) const;
  const IndexQuote* index() const { return m_index ? &*m_index : nullptr; }
  // Every known code in order, for the home page.
  std::vector<std::pair<std::string, const StockQuote*>> knownQuotes() const;

  std::size_t watchedCount() const { return m_entries.size(); }

 private:
  struct Entry {
    CodeState state = CodeState::Waiting;
    Clock::time_point lastRequested;
    std::optional<StockQuote> quote;
  };
  void update(Entry& entry, const MisQuote& fresh);

  std::chrono::milliseconds m_expiry;
  std::map<std::string, Entry, std::less<>> m_entries;
  bool m_indexWatched = false;
  Clock::time_point m_indexRequested;
  std::optional<IndexQuote> m_index;
};

// The page data of a quote; its views point into `code` and `quote`.
site::StockPageData pageData(std::string_view code, const StockQuote& quote);

}  // namespace twticker::relay
