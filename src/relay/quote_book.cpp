// The relay's cache of watched codes and their last good quotes.
#include "relay/quote_book.h"

#include <algorithm>
#include <string>

#include "big5/big5.h"
#include "relay/codes.h"

namespace twticker::relay {

namespace {

bool droppedFrom(const MisAnswer& answer, const std::string& code) {
  return std::any_of(answer.dropped.begin(), answer.dropped.end(),
                     [&](const DroppedEntry& d) { return d.code == code; });
}

// The trade an answer's entry gives: "z" at the entry's time, or "trade" when it is later.
std::optional<Trade> tradeOf(const MisQuote& fresh) {
  std::optional<Trade> snapshot;
  if (fresh.lastTrade) {
    snapshot = Trade{*fresh.lastTrade, fresh.stateFields.time, std::nullopt};
  }
  if (fresh.trade && (!snapshot || fresh.trade->time > snapshot->time)) return fresh.trade;
  return snapshot;
}

// The price of a quote: its last trade; without one, the best bid, said to be one, else the
// reference. The time is the trade's, else the answer's.
void takePrice(ServiceStockQuote& q, const MisQuote& fresh) {
  if (q.lastTrade) {
    q.price = *q.lastTrade;
    q.priceSource = PriceSource::Trade;
  } else {
    q.price = fresh.figures.bid.value_or(fresh.previousClose);
    q.priceSource = fresh.figures.bid ? PriceSource::Bid : PriceSource::Reference;
  }
  q.timeOfDay = q.lastTrade ? q.lastTradeTime.substr(0, kTimeOfDayWidth) : fresh.timeOfDay;
}

}  // namespace

void keepNewestTrade(ServiceStockQuote& q, const MisQuote& fresh) {
  if (q.lastTrade && q.lastTradeDate != fresh.date) {  // another session's
    q.lastTrade.reset();
    q.lastTradeTime.clear();
    q.lastTradeLots.reset();
  }
  const std::optional<Trade> trade = tradeOf(fresh);
  if (!trade || (q.lastTrade && trade->time < q.lastTradeTime)) return;
  q.lastTrade = trade->price;
  q.lastTradeDate = fresh.date;
  q.lastTradeTime = trade->time;
  q.lastTradeLots = trade->lots;
}

QuoteBook::QuoteBook(std::chrono::milliseconds expiry, std::chrono::milliseconds recheck,
                     LineWriter logger)
    : m_expiry(expiry), m_recheck(recheck), m_logger(std::move(logger)) {}

void QuoteBook::log(const std::string& line) const {
  if (m_logger) m_logger(line);
}

CodeState QuoteBook::request(std::string_view asked, Clock::time_point now) {
  const std::string code = upperCode(asked);
  if (!isClientCode(code) || code == upperCode(kIndexCode)) return CodeState::Unknown;
  if (const auto unknown = m_unknown.find(code); unknown != m_unknown.end()) {
    unknown->second.lastRequested = now;
    return CodeState::Unknown;
  }
  auto it = m_entries.find(code);
  if (it == m_entries.end()) {
    if (m_entries.size() >= kMaxWatchedCodes) makeRoom();
    it = m_entries.emplace(code, Entry{}).first;
    it->second.since = now;
    log(code + ": watched, waiting for its first answer");
  }
  ++it->second.requests;
  it->second.lastRequested = now;
  return it->second.state;
}

void QuoteBook::makeRoom() {
  // Among the codes asked for once only when there are any: a flood of one-off codes then
  // pushes out its own, never a code a client keeps asking for.
  const auto oneOff = [](const auto& e) { return e.second.requests < 2; };
  const bool anyOneOff = std::any_of(m_entries.begin(), m_entries.end(), oneOff);
  const auto oldest = std::min_element(m_entries.begin(), m_entries.end(), [&](auto& a, auto& b) {
    if (anyOneOff && oneOff(a) != oneOff(b)) return oneOff(a);
    return a.second.lastRequested < b.second.lastRequested;
  });
  if (oldest == m_entries.end()) return;
  log("the table of " + std::to_string(kMaxWatchedCodes) + " codes is full: " + oldest->first +
      ", asked for least recently, is no longer watched" +
      (oneOff(*oldest) ? " (asked for once only)" : ""));
  m_entries.erase(oldest);
}

void QuoteBook::rememberUnknown(const std::string& code, Clock::time_point lastRequested,
                                Clock::time_point lastAsked) {
  if (m_unknown.size() >= kMaxUnknownCodes) {
    const auto oldest = std::min_element(m_unknown.begin(), m_unknown.end(), [](auto& a, auto& b) {
      return a.second.lastRequested < b.second.lastRequested;
    });
    m_unknown.erase(oldest);
  }
  m_unknown[code] = UnknownCode{lastRequested, lastAsked};
}

void QuoteBook::requestIndex(Clock::time_point now) {
  if (!m_indexWatched) m_indexWatchedSince = now;
  m_indexWatched = true;
  m_indexRequested = now;
}

CodeState QuoteBook::state(std::string_view asked) const {
  const std::string code = upperCode(asked);
  if (!isClientCode(code) || code == upperCode(kIndexCode) || m_unknown.contains(code)) {
    return CodeState::Unknown;
  }
  const auto it = m_entries.find(code);
  return it == m_entries.end() ? CodeState::Waiting : it->second.state;
}

bool QuoteBook::watched(std::string_view code) const { return m_entries.contains(upperCode(code)); }

bool QuoteBook::anyWaiting() const {
  if (indexWaiting()) return true;
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [](const auto& e) { return e.second.state == CodeState::Waiting; });
}

bool QuoteBook::dropExpired(Clock::time_point now) {
  auto expired = [&](const auto& e) {
    if (now - e.second.lastRequested <= m_expiry) return false;
    log(e.first + ": nobody asked for it within " + std::to_string(m_expiry.count()) +
        " ms, no longer watched");
    return true;
  };
  std::erase_if(m_entries, expired);
  std::erase_if(m_unknown, expired);
  if (m_indexWatched && now - m_indexRequested > m_expiry) m_indexWatched = false;
  return m_indexWatched || !m_entries.empty() || !m_unknown.empty();
}

Clock::time_point QuoteBook::nextDue(Clock::time_point /*now*/,
                                     std::chrono::milliseconds refresh) const {
  // A new one is asked for kFirstQueryGather after it came, so that the pages a ticker's tick asks
  // for together go in one query. Waiting and asked for since it began: its entry came back
  // dropped, and asking at once again would only get the same; it waits for the refresh.
  Clock::time_point due = Clock::time_point::max();
  if (m_indexWatched) {
    const bool unasked = !m_index && m_indexAsked < m_indexWatchedSince;
    due = unasked ? m_indexWatchedSince + kFirstQueryGather : m_indexAsked + refresh;
  }
  for (const auto& [code, entry] : m_entries) {
    const bool unasked = entry.state == CodeState::Waiting && entry.lastAsked < entry.since;
    due = std::min(due, unasked ? entry.since + kFirstQueryGather : entry.lastAsked + refresh);
  }
  for (const auto& [code, unknown] : m_unknown) due = std::min(due, unknown.lastAsked + m_recheck);
  return due;
}

namespace {

using Queue = std::vector<std::pair<Clock::time_point, const std::string*>>;

void sortQueue(Queue& queue) {
  std::sort(queue.begin(), queue.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : *a.second < *b.second;
  });
}

}  // namespace

BookQuery QuoteBook::nextQuery(Clock::time_point now) const {
  // Waiting codes by how long they have waited, known ones by how long ago they were asked of
  // the service; codes clients keep asking for ahead of one-off ones.
  Queue waitingAgain, knownAgain, waitingOnce, knownOnce;
  for (const auto& [code, entry] : m_entries) {
    const bool again = entry.requests >= 2;
    if (entry.state == CodeState::Waiting) {
      (again ? waitingAgain : waitingOnce).emplace_back(entry.since, &code);
    } else {
      (again ? knownAgain : knownOnce).emplace_back(entry.lastAsked, &code);
    }
  }
  Queue recheck;
  for (const auto& [code, unknown] : m_unknown) {
    if (now - unknown.lastAsked >= m_recheck) recheck.emplace_back(unknown.lastAsked, &code);
  }
  sortQueue(recheck);
  if (recheck.size() > kMaxRechecksPerQuery) recheck.resize(kMaxRechecksPerQuery);
  BookQuery query;
  query.channels = "tse_";
  query.channels += kIndexCode;
  query.channels += ".tw";
  for (Queue* queue : {&waitingAgain, &recheck, &knownAgain, &waitingOnce, &knownOnce}) {
    sortQueue(*queue);
    for (const auto& [at, code] : *queue) {
      if (query.codes.size() >= kMaxCodesPerQuery) break;
      query.codes.push_back(*code);
      const ServiceStockQuote* q = quote(*code);
      for (const std::string_view exchange : {"tse", "otc"}) {
        if (q && q->exchange != exchange) continue;
        query.channels += '|';
        query.channels += exchange;
        query.channels += '_';
        query.channels += *code;
        query.channels += ".tw";
      }
    }
  }
  return query;
}

void QuoteBook::update(const std::string& code, Entry& entry, const MisQuote& fresh) {
  ServiceStockQuote q = entry.quote.value_or(ServiceStockQuote{});
  q.exchange = fresh.exchange;
  q.nameBig5 = big5::encode(fresh.nameUtf8);
  q.previousClose = fresh.previousClose;
  keepNewestTrade(q, fresh);
  takePrice(q, fresh);
  q.bids = fresh.bids;
  q.asks = fresh.asks;
  q.figures = fresh.figures;
  noteLimits(code, entry, fresh);
  q.limitUp = fresh.limitUp;
  q.limitDown = fresh.limitDown;
  q.stateFields = fresh.stateFields;
  entry.quote = std::move(q);
  entry.state = CodeState::Known;
}

void QuoteBook::noteLimits(const std::string& code, const Entry& entry, const MisQuote& fresh) {
  const bool hadLimits = entry.quote && entry.quote->limitUp;
  if (!fresh.limitUp && (hadLimits || !entry.quote)) {
    log(code + ": no usable day's limits in its answer; its price is shown without 漲停 or 跌停");
  } else if (fresh.limitUp && entry.quote && !hadLimits) {
    log(code + ": its day's limits are usable again");
  }
}

// A code listed on one exchange is answered for that one; the listed exchange comes first when
// it is known, else the exchange's own (tse) before the OTC market's.
const MisQuote* QuoteBook::match(const MisAnswer& answer, const std::string& code,
                                 const std::optional<ServiceStockQuote>& known) const {
  const MisQuote* found = nullptr;
  for (const MisQuote& q : answer.quotes) {
    if (q.code != code) continue;
    const bool preferred = known ? q.exchange == known->exchange : q.exchange == "tse";
    if (!found || preferred) found = &q;
  }
  return found;
}

void QuoteBook::applyWatched(const std::string& code, const MisAnswer& answer,
                             Clock::time_point now, std::chrono::system_clock::time_point wall) {
  const auto it = m_entries.find(code);
  Entry& entry = it->second;
  const CodeState was = entry.state;
  const MisQuote* found = match(answer, code, entry.quote);
  if (found) {
    update(code, entry, *found);
    entry.quote->answeredAt = now;
    entry.quote->answeredWall = wall;
    if (was == CodeState::Waiting) log(code + ": found on " + found->exchange);
    if (entry.missing) log(code + ": in the answers again");
  } else if (was == CodeState::Known && !entry.missing) {
    log(code +
        (droppedFrom(answer, code) ? ": its entry was dropped" : ": missing from the answer") +
        ", showing its last quote until it comes back");
  } else if (was == CodeState::Waiting && !droppedFrom(answer, code)) {
    // Asked for on both exchanges in a complete answer, and neither has it.
    log(code + ": neither exchange knows it; asked again every " +
        std::to_string(m_recheck.count()) + " ms while clients want it");
    rememberUnknown(code, entry.lastRequested, now);
    m_entries.erase(it);
    return;
  }
  entry.missing = !found && was == CodeState::Known;
  entry.lastAsked = now;
}

void QuoteBook::applyUnknown(const std::string& code, const MisAnswer& answer,
                             Clock::time_point now, std::chrono::system_clock::time_point wall) {
  const auto it = m_unknown.find(code);
  const MisQuote* found = match(answer, code, std::nullopt);
  if (!found) {
    it->second.lastAsked = now;
    return;
  }
  const Clock::time_point lastRequested = it->second.lastRequested;
  m_unknown.erase(it);
  if (m_entries.size() >= kMaxWatchedCodes) makeRoom();
  Entry& entry = m_entries[code];
  entry.since = lastRequested;
  entry.requests = 1;
  entry.lastRequested = lastRequested;
  entry.lastAsked = now;
  update(code, entry, *found);
  entry.quote->answeredAt = now;
  entry.quote->answeredWall = wall;
  log(code + ": found on " + found->exchange + " after all");
}

void QuoteBook::apply(const MisAnswer& answer, const std::vector<std::string>& queried,
                      Clock::time_point now, std::chrono::system_clock::time_point wall) {
  for (const MisQuote& q : answer.quotes) {
    if (q.code == kIndexCode && q.exchange == "tse") {
      const Cents value = q.lastTrade.value_or(m_index ? m_index->value : q.previousClose);
      m_index = ServiceIndexQuote{big5::encode(q.nameUtf8), q.timeOfDay, value, q.previousClose};
    }
  }
  m_indexAsked = now;
  for (const std::string& code : queried) {
    if (m_entries.contains(code)) {
      applyWatched(code, answer, now, wall);
    } else if (m_unknown.contains(code)) {
      applyUnknown(code, answer, now, wall);
    }  // else expired or pushed out while the query was on its way
  }
}

const ServiceStockQuote* QuoteBook::quote(std::string_view code) const {
  const auto it = m_entries.find(upperCode(code));
  return it == m_entries.end() || !it->second.quote ? nullptr : &*it->second.quote;
}

bool QuoteBook::anyQuote() const {
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [](const auto& e) { return e.second.quote.has_value(); });
}

std::vector<std::pair<std::string, const ServiceStockQuote*>> QuoteBook::knownQuotes() const {
  std::vector<std::pair<std::string, const ServiceStockQuote*>> known;
  for (const auto& [code, entry] : m_entries) {
    if (entry.quote) known.emplace_back(code, &*entry.quote);
  }
  return known;
}

site::StockPageData pageData(std::string_view code, const ServiceStockQuote& q) {
  site::StockPageData page;
  page.code = code;
  page.nameBig5 = q.nameBig5;
  page.timeOfDay = q.timeOfDay;
  page.price = q.price;
  page.reference = q.previousClose;
  page.figures = q.figures;
  return page;
}

}  // namespace twticker::relay
