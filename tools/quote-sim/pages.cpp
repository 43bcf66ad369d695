// The simulated market's pages.
#include "quote-sim/pages.h"

#include <algorithm>
#include <vector>

namespace twticker::sim {
namespace {

// The home page lists the first few stocks of the table as its most active.
constexpr std::size_t kHomeStocks = 8;

}  // namespace

QuoteState stateOf(const SimulatedStock& s) {
  const Listing& l = *s.listing;
  if (s.price >= limitUp(l.reference, l.kind)) return QuoteState::LimitUp;
  if (s.price <= limitDown(l.reference, l.kind)) return QuoteState::LimitDown;
  return QuoteState::Normal;
}

std::string quotePage(const SimulatedStock& s, std::string_view timeOfDay,
                      std::string_view clockTime) {
  const Listing& l = *s.listing;
  site::StockPageData page;
  page.code = l.code;
  page.nameBig5 = s.nameBig5;
  page.timeOfDay = timeOfDay;
  page.price = s.price;
  page.reference = l.reference;
  page.figures.bid = s.price;
  if (s.price < limitUp(l.reference, l.kind)) page.figures.ask = tickUp(s.price, l.kind);
  page.figures.open = s.open;
  page.figures.high = s.high;
  page.figures.low = s.low;
  page.figures.volume = s.volume;
  if (!clockTime.empty()) {
    QuoteDetails state;
    state.state = stateOf(s);
    state.market = MarketState::Open;
    state.time = std::string(clockTime);
    page.details = state;
  }
  return site::quotePage(page);
}

std::string homePage(std::span<const SimulatedIndex> indices,
                     std::span<const SimulatedStock> stocks, std::string_view timeOfDay,
                     std::string_view clockTime) {
  std::vector<site::IndexRowData> indexRows;
  for (const SimulatedIndex& index : indices) {
    indexRows.push_back({index.nameBig5, index.value, index.listing->reference});
  }
  std::vector<site::StockRowData> stockRows;
  for (const SimulatedStock& s : stocks.first(std::min(kHomeStocks, stocks.size()))) {
    stockRows.push_back({s.listing->code, s.nameBig5, s.price, s.listing->reference});
  }
  const MarketState market = clockTime.empty() ? MarketState::Unknown : MarketState::Open;
  return site::homePage(indexRows, stockRows, timeOfDay, site::Origin::Simulated, market);
}

}  // namespace twticker::sim
