// The quote site's pages: the templates filled with one moment of the market.
#include "site/pages.h"

#include "site/format.h"

namespace twticker::site {
namespace {

std::string indexRows(const PageTemplates& t, std::span<const IndexRowData> indices) {
  std::string rows;
  for (const IndexRowData& index : indices) {
    // The class word after kClassPrefix: "up" of kRiseClass, "down" or "flat".
    const std::string_view word = index.value > index.reference   ? kRiseClass
                                  : index.value < index.reference ? kFallClass
                                                                  : kFlatClass;
    rows += fill(t.indexRow, {{"name", harmlessName(index.nameBig5)},
                              {"direction", word.substr(kClassPrefix.size())},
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

// The code as a ticker's name cut takes it whole: four bytes end on the quote that closes the
// field, five or six are cut at six. Codes longer than six are cut there.
std::string paddedCode(std::string_view code) {
  std::string padded = echoableCode(code).substr(0, kLongCodeWidth);
  if (padded.empty()) padded.assign(1, '?');
  padded.resize(padded.size() <= kShortCodeWidth ? kShortCodeWidth : kLongCodeWidth, ' ');
  return padded;
}

// A page shaped as a quote page whose cuts read `shownName`, `priceWords` and a blank change,
// with `stateElementText` after them.
std::string wordsQuotePage(std::string_view shownName, std::string_view echoedCode,
                           std::string_view title, std::string_view priceWords,
                           std::string_view stateElementText, Origin origin) {
  const PageTemplates& t = pageTemplates(origin);
  // Blanks fill the change cut, which would otherwise end in the cell's closing tag.
  const std::string blankChange(kChangeCellWidth, ' ');
  return fill(t.quote, {{"title", title},
                        {"name", shownName},
                        {"code", echoedCode},
                        {"time", "--:--"},
                        {"price", priceWords},
                        {"bid", kNoPrice},
                        {"ask", kNoPrice},
                        {"colour", "#000000"},
                        {"change", blankChange},
                        {"volume", kNoPrice},
                        {"reference", kNoPrice},
                        {"open", kNoPrice},
                        {"high", kNoPrice},
                        {"low", kNoPrice},
                        {"state", stateElementText}});
}

std::string marketElement(MarketState market) {
  if (market == MarketState::Unknown) return {};
  QuoteDetails details;
  details.market = market;
  return stateElement(details);
}

// The element of a quote page: what the page's data gives, with the state its site decided.
std::string quoteStateElement(const StockPageData& s) {
  if (!s.details) return {};
  QuoteDetails d = *s.details;
  d.percent = percentText(s.price, s.reference);
  const QuoteFigures& f = s.figures;
  d.volume = f.volume ? std::to_string(*f.volume) : std::string();
  auto price = [](std::optional<Cents> p) { return p ? priceText(*p) : std::string(); };
  d.bid = price(f.bid);
  d.ask = price(f.ask);
  d.open = price(f.open);
  d.high = price(f.high);
  d.low = price(f.low);
  return stateElement(d);
}

}  // namespace

std::string stateElement(const QuoteDetails& details) {
  std::string_view words = stateWords(details.state);
  if (words.empty()) words = marketWords(details.market);
  return std::string(kStateElementMarker) + stateAttributes(details) + ">" + ownBig5(words) +
         "</p>\n";
}

std::string percentText(Cents price, Cents reference) {
  if (reference <= 0) return {};
  // Hundredths of a percent, rounded half away from zero.
  const Cents diff = price - reference;
  const Cents magnitude = diff < 0 ? -diff : diff;
  const Cents hundredths = (magnitude * 10000 * 2 + reference) / (2 * reference);
  const std::string sign = hundredths == 0 ? "" : diff > 0 ? "+" : "-";
  return sign + decimal(hundredths, 2);
}

std::string quotePage(const StockPageData& s, Origin origin) {
  const PageTemplates& t = pageTemplates(origin);
  const std::string name = harmlessName(s.nameBig5);
  const std::string title = name + "(" + std::string(s.code) + ")" + t.quoteTitle;
  const QuoteFigures& f = s.figures;
  const std::string volume = f.volume ? decimal(*f.volume * 100, 0, true) : std::string(kNoPrice);
  return fill(t.quote, {{"title", title},
                        {"name", name},
                        {"code", s.code},
                        {"time", s.timeOfDay},
                        {"price", priceText(s.price)},
                        {"bid", priceOrDash(f.bid)},
                        {"ask", priceOrDash(f.ask)},
                        {"colour", changeColour(s.price, s.reference)},
                        {"change", changeCellText(s.price, s.reference)},
                        {"volume", volume},
                        {"reference", priceText(s.reference)},
                        {"open", priceOrDash(f.open)},
                        {"high", priceOrDash(f.high)},
                        {"low", priceOrDash(f.low)},
                        {"state", quoteStateElement(s)}});
}

std::string unknownCodePage(std::string_view code, Origin origin) {
  const PageTemplates& t = pageTemplates(origin);
  return fill(t.unknown, {{"title", t.unknownTitle}, {"code", echoableCode(code)}});
}

std::string homePage(std::span<const IndexRowData> indices, std::span<const StockRowData> stocks,
                     std::string_view timeOfDay, Origin origin, MarketState market) {
  const PageTemplates& t = pageTemplates(origin);
  return fill(t.home, {{"title", t.homeTitle},
                       {"code", ""},
                       {"time", timeOfDay},
                       {"indices", indexRows(t, indices)},
                       {"stocks", stockRows(t, stocks)},
                       {"state", marketElement(market)}});
}

std::string statusQuotePage(std::string_view code, std::string_view wordBig5, Origin origin,
                            std::string_view stateElementText) {
  const std::string echoed = echoableCode(code);
  return wordsQuotePage(paddedCode(code), echoed, echoed + " " + std::string(wordBig5), wordBig5,
                        stateElementText, origin);
}

std::string emptyCodePage(Origin origin) {
  // Blanks where the name and the price are cut: the line of an empty code shows nothing.
  const std::string blankName(kShortCodeWidth, ' ');
  const std::string blankPrice(kPriceCutBytes, ' ');
  return wordsQuotePage(blankName, "", "", blankPrice, "", origin);
}

std::string statusHomePage(std::span<const StockRowData> stocks, std::string_view indexWordsBig5,
                           Origin origin, MarketState market) {
  const PageTemplates& t = pageTemplates(origin);
  const std::string row = fill(t.indexStatusRow, {{"words", indexWordsBig5}});
  return fill(t.home, {{"title", t.homeTitle},
                       {"code", ""},
                       {"time", "--:--"},
                       {"indices", row},
                       {"stocks", stockRows(t, stocks)},
                       {"state", marketElement(market)}});
}

std::string notFoundPage(Origin origin) {
  const PageTemplates& t = pageTemplates(origin);
  return fill(t.notFound, {{"title", t.notFoundTitle}});
}

}  // namespace twticker::site
