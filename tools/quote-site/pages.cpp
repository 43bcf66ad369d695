// The quote site's pages: the templates filled with one moment of the market.
#include "quote-site/pages.h"

#include "quote-site/format.h"

namespace twticker::site {
namespace {

std::string indexRows(const PageTemplates& t, std::span<const IndexRowData> indices) {
  std::string rows;
  for (const IndexRowData& index : indices) {
    const std::string_view word = index.value > index.reference   ? "up"
                                  : index.value < index.reference ? "down"
                                                                  : "flat";
    rows += fill(t.indexRow, {{"name", harmlessName(index.nameBig5)},
                              {"direction", word},
                              {"change", indexChangeText(index.value, index.reference)},
                              {"value", decimal(index.value, 2, true)}});
  }
  return rows;
}

std::string stockRows(const PageTemplates& t, std::span<const StockRowData> stocks) {
  std::string rows;
  for (const StockRowData& s : stocks) {
    rows += fill(t.stockRow, {{"code", s.code},
                              {"name", harmlessName(s.nameBig5)},
                              {"price", priceText(s.price)},
                              {"colour", changeColour(s.price, s.reference)},
                              {"change", changeCellText(s.price, s.reference)}});
  }
  return rows;
}

std::string priceOrDash(std::optional<Cents> price) {
  return price ? priceText(*price) : std::string(kNoPrice);
}

}  // namespace

std::string quotePage(const StockPageData& s, Origin origin) {
  const PageTemplates& t = pageTemplates(origin);
  const std::string name = harmlessName(s.nameBig5);
  const std::string title = name + "(" + std::string(s.code) + ")" + t.quoteTitle;
  const std::string volume = s.volume ? decimal(*s.volume * 100, 0, true) : std::string(kNoPrice);
  return fill(t.quote, {{"title", title},
                        {"name", name},
                        {"code", s.code},
                        {"time", s.timeOfDay},
                        {"price", priceText(s.price)},
                        {"bid", priceOrDash(s.bid)},
                        {"ask", priceOrDash(s.ask)},
                        {"colour", changeColour(s.price, s.reference)},
                        {"change", changeCellText(s.price, s.reference)},
                        {"volume", volume},
                        {"reference", priceText(s.reference)},
                        {"open", priceOrDash(s.open)},
                        {"high", priceOrDash(s.high)},
                        {"low", priceOrDash(s.low)}});
}

std::string unknownCodePage(std::string_view code, Origin origin) {
  const PageTemplates& t = pageTemplates(origin);
  return fill(t.unknown, {{"title", t.unknownTitle}, {"code", echoableCode(code)}});
}

std::string homePage(std::span<const IndexRowData> indices, std::span<const StockRowData> stocks,
                     std::string_view timeOfDay, Origin origin) {
  const PageTemplates& t = pageTemplates(origin);
  return fill(t.home, {{"title", t.homeTitle},
                       {"code", ""},
                       {"time", timeOfDay},
                       {"indices", indexRows(t, indices)},
                       {"stocks", stockRows(t, stocks)}});
}

std::string notFoundPage(Origin origin) {
  const PageTemplates& t = pageTemplates(origin);
  return fill(t.notFound, {{"title", t.notFoundTitle}});
}

}  // namespace twticker::site
