// The holdings against the prices last seen on the lines: each holding's value and the totals.
#include "core/portfolio.h"

#include "core/profile.h"

namespace twticker {

std::optional<MarketPrice> marketFromCells(const QuoteNumbers& numbers) {
  if (!numbers.price || !numbers.change || *numbers.price <= 0) return std::nullopt;
  return MarketPrice{*numbers.price, *numbers.price - *numbers.change};
}

std::optional<std::int64_t> PortfolioTotals::todayHundredths() const {
  return percentOf(sum.today, sum.marketValue - sum.today);
}

Portfolio::Portfolio(HoldingsSettings settings) : m_settings(std::move(settings)) {}

const Holding* Portfolio::holding(std::string_view code) const {
  const std::string key = lowerAscii(code);
  for (const Holding& each : m_settings.holdings) {
    if (lowerAscii(each.code) == key) return &each;
  }
  return nullptr;
}

std::vector<std::string> Portfolio::codes() const {
  std::vector<std::string> codes;
  for (const Holding& each : m_settings.holdings) codes.push_back(each.code);
  return codes;
}

void Portfolio::priceSeen(std::string_view code, const std::optional<MarketPrice>& market,
                          bool delayed) {
  if (holding(code) == nullptr) return;
  if (!market) {
    m_seen.erase(lowerAscii(code));
    return;
  }
  m_seen[lowerAscii(code)] = Seen{*market, delayed};
}

void Portfolio::markDelayed(std::string_view code) {
  const auto seen = m_seen.find(lowerAscii(code));
  if (seen != m_seen.end()) seen->second.delayed = true;
}

std::optional<HoldingValue> Portfolio::valueOf(std::string_view code) const {
  const Holding* held = holding(code);
  const auto seen = m_seen.find(lowerAscii(code));
  if (held == nullptr || seen == m_seen.end()) return std::nullopt;
  return valueHolding(*held, seen->second.market, m_settings.rates);
}

PortfolioTotals Portfolio::totals() const {
  PortfolioTotals totals;
  std::vector<HoldingValue> values;
  for (const Holding& each : m_settings.holdings) {
    ++totals.held;
    const auto seen = m_seen.find(lowerAscii(each.code));
    if (seen == m_seen.end()) continue;
    values.push_back(valueHolding(each, seen->second.market, m_settings.rates));
    totals.delayed = totals.delayed || seen->second.delayed;
  }
  totals.priced = values.size();
  totals.sum = sumValues(values);
  return totals;
}

}  // namespace twticker
