// The relay's cache: the codes clients watch, the last good quote of each, and the index.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_writer.h"
#include "relay/mis_answer.h"
#include "relay/pacer.h"
#include "site/pages.h"

namespace twticker::relay {

// Codes watched at once: ten queries of fifty, so that at the pace (three queries in five
// seconds) each is refreshed within 17 s, well inside the stale limit, and a few hundred codes
// that tickers keep asking for all fit. A new code past this takes the place of the code asked
// for once only that was asked for least recently (or, with none, of the code asked for least
// recently), so that codes clients keep asking for outlast a flood of one-off ones.
inline constexpr std::size_t kMaxWatchedCodes = 500;
// Codes neither exchange knows, remembered apart (they hold no place among the watched) so that
// they are answered at once and asked again only now and then.
inline constexpr std::size_t kMaxUnknownCodes = 1000;
// Codes in one query: the service refuses long URLs, and fifty keep one near 1.5 KB.
inline constexpr std::size_t kMaxCodesPerQuery = 50;
// How long a code's first query waits for the codes asked for with it: a ticker's pollers ask
// within a few milliseconds of each other, and a code left out waits most of a pace window.
inline constexpr std::chrono::milliseconds kFirstQueryGather{40};
// Places of a query kept for unknown codes due for their recheck, ahead of known codes, so that
// a full table of known codes cannot keep a recheck due (and the next query wanted) forever.
inline constexpr std::size_t kMaxRechecksPerQuery = 10;

// The last good quote of one code as the exchange's service answered it, with its name already in
// Big5.
struct ServiceStockQuote {
  std::string exchange;  // "tse" or "otc"
  std::string nameBig5;
  std::string timeOfDay;  // "HH:MM" of the last trade, else of the answer
  Cents price = 0;
  PriceSource priceSource = PriceSource::Reference;  // what `price` is
  Cents previousClose = 0;
  // The last trade of the session: the newest of "z" (at "t") and "trade" seen, from answers of
  // its date ("d"); forgotten when an answer of another date comes.
  std::optional<Cents> lastTrade;
  std::string lastTradeDate;                  // YYYYMMDD, or empty when the answers had none
  std::string lastTradeTime;                  // "HH:MM:SS"
  std::optional<std::int64_t> lastTradeLots;  // its volume, when "trade" gave it
  site::QuoteFigures figures;                 // of the last good answer
  std::vector<BookLevel> bids, asks;          // the best five of the last good answer
  std::optional<Cents> limitUp, limitDown;    // the day's limits ("u", "w")
  StateFields stateFields;                    // what the last good answer said of the code's state
  Clock::time_point answeredAt;               // of the last good answer that covered the code
  // The same moment by the wall clock: whether that answer came in the session or after it.
  std::chrono::system_clock::time_point answeredWall;
};

// The index as the exchange's service last answered it, with its name already in Big5.
struct ServiceIndexQuote {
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

// One query to the service: its codes and its channels ("tse_t00.tw|tse_2330.tw|...": the index
// always, a code on its exchange once known, on both before).
struct BookQuery {
  std::vector<std::string> codes;
  std::string channels;
};

class QuoteBook {
 public:
  // `expiry`: a code nobody asked for this long is forgotten; `recheck`: how often a code
  // neither exchange knows is asked again while clients want it. Each change of a code's state
  // goes to `logger` once.
  explicit QuoteBook(std::chrono::milliseconds expiry,
                     std::chrono::milliseconds recheck = std::chrono::minutes(5),
                     LineWriter logger = nullptr);

  // A client asked for the code's page: it is watched from now on.
  CodeState request(std::string_view code, Clock::time_point now);
  // A client asked for the home page: the index is watched from now on.
  void requestIndex(Clock::time_point now);

  // A code the table does not hold (pushed out, expired, or never asked for) is waiting: only a
  // complete answer makes a code unknown.
  CodeState state(std::string_view code) const;
  bool watched(std::string_view code) const;
  bool indexWaiting() const { return m_indexWatched && !m_index; }
  // Whether a query must go soon: a code or the index waits for its first answer.
  bool anyWaiting() const;

  // Drops what nobody asked for within the expiry; then whether anything is left to ask for.
  bool dropExpired(Clock::time_point now);

  // When the next query is wanted: kFirstQueryGather after a code (or the index) began waiting
  // when it has not been asked for since, else when the code asked longest ago (a waiting one whose
  // entry the service dropped too) is `refresh` old or an unknown code is due for its recheck;
  // Clock::time_point::max() when nothing is watched.
  Clock::time_point nextDue(Clock::time_point now, std::chrono::milliseconds refresh) const;
  // The next query, kMaxCodesPerQuery codes at most: the waiting codes clients asked for more
  // than once (the one waiting longest first), unknown codes due for their recheck
  // (kMaxRechecksPerQuery at most), the known codes asked for more than once (the one asked of
  // the service longest ago first), then the same for codes asked for once only.
  BookQuery nextQuery(Clock::time_point now) const;

  // A complete answer (rtcode "0000", the index in it) to a query for `queried`: a code it
  // covers gets its quote; a code asked for on both exchanges that it lacks is unknown; a known
  // code it lacks keeps its last quote; a code whose entry was dropped stays as it was. `wall` is
  // `now` by the wall clock.
  void apply(const MisAnswer& answer, const std::vector<std::string>& queried,
             Clock::time_point now, std::chrono::system_clock::time_point wall = {});

  const ServiceStockQuote* quote(std::string_view code) const;
  const ServiceIndexQuote* index() const { return m_index ? &*m_index : nullptr; }
  // Every known code in order, for the home page.
  std::vector<std::pair<std::string, const ServiceStockQuote*>> knownQuotes() const;

  std::size_t watchedCount() const { return m_entries.size(); }
  // Whether any code has a quote to serve.
  bool anyQuote() const;
  std::size_t unknownCount() const { return m_unknown.size(); }

 private:
  struct Entry {
    CodeState state = CodeState::Waiting;
    Clock::time_point since;   // first asked for by a client
    std::size_t requests = 0;  // by clients
    bool missing = false;      // lacking from the last complete answer (logged once)
    Clock::time_point lastRequested;
    Clock::time_point lastAsked;  // of the service, by the last complete answer; never: epoch
    std::optional<ServiceStockQuote> quote;
  };
  struct UnknownCode {
    Clock::time_point lastRequested;
    Clock::time_point lastAsked;
  };
  // Takes `fresh` into the code's entry; a change between usable limits and none is logged.
  void update(const std::string& code, Entry& entry, const MisQuote& fresh);
  void noteLimits(const std::string& code, const Entry& entry, const MisQuote& fresh);
  const MisQuote* match(const MisAnswer& answer, const std::string& code,
                        const std::optional<ServiceStockQuote>& known) const;
  void applyWatched(const std::string& code, const MisAnswer& answer, Clock::time_point now,
                    std::chrono::system_clock::time_point wall);
  void applyUnknown(const std::string& code, const MisAnswer& answer, Clock::time_point now,
                    std::chrono::system_clock::time_point wall);
  // Makes room among the watched (and the unknown) codes for one more.
  void makeRoom();
  void rememberUnknown(const std::string& code, Clock::time_point lastRequested,
                       Clock::time_point lastAsked);
  void log(const std::string& line) const;

  std::chrono::milliseconds m_expiry;
  std::chrono::milliseconds m_recheck;
  LineWriter m_logger;
  std::map<std::string, Entry, std::less<>> m_entries;
  std::map<std::string, UnknownCode, std::less<>> m_unknown;
  bool m_indexWatched = false;
  Clock::time_point m_indexWatchedSince;
  Clock::time_point m_indexRequested;
  Clock::time_point m_indexAsked;
  std::optional<ServiceIndexQuote> m_index;
};

// Keeps in `q` the newest trade of the session: the one of `fresh` ("z" at its time, or "trade"
// when later) unless the trade held is later still; a trade held from another date is dropped.
void keepNewestTrade(ServiceStockQuote& q, const MisQuote& fresh);

// The page data of a quote; its views point into `code` and `quote`.
site::StockPageData pageData(std::string_view code, const ServiceStockQuote& quote);

}  // namespace twticker::relay
