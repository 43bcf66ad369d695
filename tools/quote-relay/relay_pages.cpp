// The relay's pages, made from what its cache holds.
#include "quote-relay/relay_pages.h"

#include <vector>

#include "quote-relay/codes.h"
#include "quote-site/pages.h"

namespace twticker::relay {

std::string quotePageOf(const QuoteBook& book, std::string_view code) {
  const StockQuote* q = isClientCode(code) ? book.quote(code) : nullptr;
  if (!q) return site::unknownCodePage(code, site::Origin::Relayed);
  return site::quotePage(pageData(code, *q), site::Origin::Relayed);
}

std::string homePageOf(const QuoteBook& book) {
  std::vector<site::IndexRowData> indices;
  std::string timeOfDay = "--:--";
  if (const IndexQuote* index = book.index()) {
    indices.push_back({index->nameBig5, index->value, index->previousClose});
    timeOfDay = index->timeOfDay;
  }
  const auto known = book.knownQuotes();
  std::vector<site::StockRowData> stocks;
  for (const auto& [code, q] : known) {
    stocks.push_back({code, q->nameBig5, q->price, q->previousClose});
  }
  return site::homePage(indices, stocks, timeOfDay, site::Origin::Relayed);
}

}  // namespace twticker::relay
