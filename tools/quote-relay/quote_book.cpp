// The relay's cache of watched codes and their last good quotes.
#include "quote-relay/quote_book.h"

#include <algorithm>

#include "quote-relay/big5_names.h"
#include "quote-relay/codes.h"

namespace twticker::relay {

CodeState QuoteBook::request(std::string_view code, Clock::time_point now) {
  if (!isClientCode(code) || code == kIndexCode) return CodeState::Unknown;
  auto it = m_entries.find(code);
  if (it == m_entries.end()) {
    if (m_entries.size() >= kMaxWatchedCodes) return CodeState::Unknown;
    it = m_entries.emplace(std::string(code), Entry{}).first;
  }
  it->second.lastRequested = now;
  return it->second.state;
}

void QuoteBook::requestIndex(Clock::time_point now) {
  m_indexWatched = true;
  m_indexRequested = now;
}

CodeState QuoteBook::state(std::string_view code) const {
  const auto it = m_entries.find(code);
  return it == m_entries.end() ? CodeState::Unknown : it->second.state;
}

bool QuoteBook::anyWaiting() const {
  if (indexWaiting()) return true;
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [](const auto& e) { return e.second.state == CodeState::Waiting; });
}

bool QuoteBook::dropExpired(Clock::time_point now) {
  std::erase_if(m_entries, [&](const auto& e) { return now - e.second.lastRequested > m_expiry; });
  if (m_indexWatched && now - m_indexRequested > m_expiry) m_indexWatched = false;
  return m_indexWatched || !m_entries.empty();
}

std::string QuoteBook::channels() const {
  std::string text = "tse_";
  text += kIndexCode;
  text += ".tw";
  for (const auto& [code, entry] : m_entries) {
    if (entry.state == CodeState::Unknown) continue;
    for (const std::string_view exchange : {"tse", "otc"}) {
      if (entry.quote && entry.quote->exchange != exchange) continue;
      text += '|';
      text += exchange;
      text += '_';
      text += code;
      text += ".tw";
    }
  }
  return text;
}

std::vector<std::string> QuoteBook::queriedCodes() const {
  std::vector<std::string> codes;
  for (const auto& [code, entry] : m_entries) {
    if (entry.state != CodeState::Unknown) codes.push_back(code);
  }
  return codes;
}

void QuoteBook::update(Entry& entry, const MisQuote& fresh) {
  StockQuote q = entry.quote.value_or(StockQuote{});
  q.exchange = fresh.exchange;
  q.nameBig5 = big5Name(fresh.nameUtf8);
  q.timeOfDay = fresh.timeOfDay;
  q.previousClose = fresh.previousClose;
  if (fresh.lastTrade) q.lastTrade = fresh.lastTrade;
  // Without a trade in the latest snapshot: the last trade seen, else the best bid, else the
  // previous close.
  q.price = q.lastTrade ? *q.lastTrade : fresh.bestBid.value_or(fresh.previousClose);
  q.bestBid = fresh.bestBid;
  q.bestAsk = fresh.bestAsk;
  q.open = fresh.open;
  q.high = fresh.high;
  q.low = fresh.low;
  q.volume = fresh.volume;
  entry.quote = std::move(q);
  entry.state = CodeState::Known;
}

void QuoteBook::apply(const std::vector<MisQuote>& quotes,
                      const std::vector<std::string>& queried) {
  for (const MisQuote& q : quotes) {
    if (q.code == kIndexCode && q.exchange == "tse") {
      const Cents value = q.lastTrade.value_or(m_index ? m_index->value : q.previousClose);
      m_index = IndexQuote{big5Name(q.nameUtf8), q.timeOfDay, value, q.previousClose};
    }
  }
  for (const std::string& code : queried) {
    const auto it = m_entries.find(code);
    if (it == m_entries.end()) continue;  // expired while the query was on its way
    Entry& entry = it->second;
    // A code listed on one exchange is answered for that one; the listed exchange comes first
    // when an entry has one, else the exchange's own (tse) before the OTC market's.
    const MisQuote* match = nullptr;
    for (const MisQuote& q : quotes) {
      if (q.code != code) continue;
      const bool preferred =
          entry.quote ? q.exchange == entry.quote->exchange : q.exchange == "tse";
      if (!match || preferred) match = &q;
    }
    if (match) {
      update(entry, *match);
    } else if (entry.state == CodeState::Waiting) {
      entry.state = CodeState::Unknown;
    }
  }
}

const StockQuote* QuoteBook::quote(std::string_view code) const {
  const auto it = m_entries.find(code);
  return it == m_entries.end() || !it->second.quote ? nullptr : &*it->second.quote;
}

std::vector<std::pair<std::string, const StockQuote*>> QuoteBook::knownQuotes() const {
  std::vector<std::pair<std::string, const StockQuote*>> known;
  for (const auto& [code, entry] : m_entries) {
    if (entry.quote) known.emplace_back(code, &*entry.quote);
  }
  return known;
}

site::StockPageData pageData(std::string_view code, const StockQuote& q) {
  site::StockPageData page;
  page.code = code;
  page.nameBig5 = q.nameBig5;
  page.timeOfDay = q.timeOfDay;
  page.price = q.price;
  page.reference = q.previousClose;
  page.bid = q.bestBid;
  page.ask = q.bestAsk;
  page.open = q.open;
  page.high = q.high;
  page.low = q.low;
  page.volume = q.volume;
  return page;
}

}  // namespace twticker::relay
