// The simulated quote site's pages: the templates filled with one moment of the market.
#include "quote-sim/pages.h"

#include <algorithm>

#include "quote-sim/format.h"
#include "quote-sim/page_templates.h"

namespace twticker::sim {
namespace {

// The home page lists the first few stocks of the table as its most active.
constexpr std::size_t kHomeStocks = 8;

std::string indexRows(std::span<const IndexQuote> indices) {
  std::string rows;
  for (const IndexQuote& index : indices) {
    const Cents reference = index.listing->reference;
    const Direction direction = directionOf(index.value, reference);
    const std::string_view word = direction == Direction::Up     ? "up"
                                  : direction == Direction::Down ? "down"
                                                                 : "flat";
    rows += fill(pageTemplates().indexRow, {{"name", index.nameBig5},
                                            {"direction", word},
                                            {"change", indexChangeText(index.value, reference)},
                                            {"value", decimal(index.value, 2, true)}});
  }
  return rows;
}

std::string stockRows(std::span<const StockQuote> stocks) {
  std::string rows;
  for (const StockQuote& s : stocks.first(std::min(kHomeStocks, stocks.size()))) {
    const Cents reference = s.listing->reference;
    rows += fill(pageTemplates().stockRow, {{"code", s.listing->code},
                                            {"name", s.nameBig5},
                                            {"price", priceText(s.price)},
                                            {"colour", changeColour(s.price, reference)},
                                            {"change", changeCellText(s.price, reference)}});
  }
  return rows;
}

}  // namespace

std::string quotePage(const StockQuote& s, std::string_view timeOfDay) {
  const Listing& l = *s.listing;
  const Cents up = limitUp(l.reference, l.kind);
  // At the upper limit nobody sells, and the ask shows a dash.
  const std::string ask = s.price < up ? priceText(tickUp(s.price, l.kind)) : std::string(kNoPrice);
  const std::string title =
      s.nameBig5 + "(" + std::string(l.code) + ")" + pageTemplates().quoteTitle;
  return fill(pageTemplates().quote, {{"title", title},
                                      {"name", s.nameBig5},
                                      {"code", l.code},
                                      {"time", timeOfDay},
                                      {"price", priceText(s.price)},
                                      {"bid", priceText(s.price)},
                                      {"ask", ask},
                                      {"colour", changeColour(s.price, l.reference)},
                                      {"change", changeCellText(s.price, l.reference)},
                                      {"volume", decimal(s.volume * 100, 0, true)},
                                      {"reference", priceText(l.reference)},
                                      {"open", priceText(s.open)},
                                      {"high", priceText(s.high)},
                                      {"low", priceText(s.low)}});
}

std::string unknownCodePage(std::string_view code) {
  const std::string shown = echoableCode(code);
  return fill(pageTemplates().unknown, {{"title", pageTemplates().unknownTitle}, {"code", shown}});
}

std::string homePage(std::span<const IndexQuote> indices, std::span<const StockQuote> stocks,
                     std::string_view timeOfDay) {
  return fill(pageTemplates().home, {{"title", pageTemplates().homeTitle},
                                     {"code", ""},
                                     {"time", timeOfDay},
                                     {"indices", indexRows(indices)},
                                     {"stocks", stockRows(stocks)}});
}

std::string notFoundPage() {
  return fill(pageTemplates().notFound, {{"title", pageTemplates().notFoundTitle}});
}

}  // namespace twticker::sim
