// The quote site's pages, rendered as Big5 HTML bytes from plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "page_form/page_form.h"
#include "page_form/quote_state.h"
#include "site/format.h"
#include "site/page_templates.h"

namespace twticker::site {

// A quote's figures of the day, carried whole from the service's answer to the page: the best
// bid and ask, the open, high and low, and the volume. Each is none when not given.
struct QuoteFigures {
  std::optional<Cents> bid;
  std::optional<Cents> ask;
  std::optional<Cents> open;
  std::optional<Cents> high;
  std::optional<Cents> low;
  std::optional<std::int64_t> volume;  // lots (張) traded today
  bool operator==(const QuoteFigures&) const = default;
};

// What one stock's quote page shows. A price left empty shows as a dash.
struct StockPageData {
  std::string_view code;
  std::string_view nameBig5;
  std::string_view timeOfDay;  // "HH:MM", when the quote was taken
  Cents price = 0;
  Cents reference = 0;  // yesterday's close
  QuoteFigures figures;
  // The page's state element (page_form/quote_state.h): its state, market, time with seconds,
  // resume time and age; the percent, volume and prices are filled from the figures. None: the
  // page carries no element, as a plain quote site's.
  std::optional<QuoteDetails> details;
};

struct IndexRowData {
  std::string_view nameBig5;
  Cents value = 0;      // hundredths of a point
  Cents reference = 0;  // yesterday's close
};

struct StockRowData {
  std::string_view code;
  std::string_view nameBig5;
  Cents price = 0;
  Cents reference = 0;
};

// The quote page of one stock at "/q/q?s=CODE". The first "nowrap>" of the page opens the time
// cell, then come the price cell ("nowrap><b>") and the change cell ("nowrap><font" and fifteen
// bytes of colour); the name stands in the form's hidden "stkname" field.
std::string quotePage(const StockPageData& stock, Origin origin = Origin::Simulated);

// The site's answer to a code it does not know: "查無此股票資料".
std::string unknownCodePage(std::string_view code, Origin origin = Origin::Simulated);

// The home page at "/": the index table, whose first row is the market index (加權指數), its
// change cell opening with "</span></td><td class=" and "chg up", "chg down" or "chg flat".
// The stocks are listed below it.
std::string homePage(std::span<const IndexRowData> indices, std::span<const StockRowData> stocks,
                     std::string_view timeOfDay, Origin origin = Origin::Simulated,
                     MarketState market = MarketState::Unknown);

// A page shaped as a quote page for a code the site has no quote for, saying so where a quote
// stands: the code in the name's place (blank-padded to 4 or 6 bytes, so that a ticker's cut ends
// on it) and a two-character Big5 word in the price's ("2330  查無"); no price, no change. A
// ticker's line thus reads as words, never as the page's markup. `stateElementText` (from
// stateElement(), after every cut marker) may say why.
std::string statusQuotePage(std::string_view code, std::string_view wordBig5,
                            Origin origin = Origin::Relayed,
                            std::string_view stateElementText = {});

// The answer to an empty code: shaped as a quote page whose name, price and change cuts are
// blanks, so that a ticker's line of an empty code stays blank.
std::string emptyCodePage(Origin origin = Origin::Simulated);

// The home page while the market index is not known: the first change cell's class holds
// `indexWordsBig5` (14 bytes, what a ticker's caption shows) in place of "chg up" and the rest.
std::string statusHomePage(std::span<const StockRowData> stocks, std::string_view indexWordsBig5,
                           Origin origin = Origin::Relayed,
                           MarketState market = MarketState::Unknown);

// The state element of a page (page_form/quote_state.h) with its words in Big5; the home page's
// carries the market alone (a Normal state and no details).
std::string stateElement(const QuoteDetails& details);

// A change against the reference in percent with two decimals and its sign: "+1.44", "-0.50",
// "0.00"; empty without a reference.
std::string percentText(Cents price, Cents reference);

// The page of any other path.
std::string notFoundPage(Origin origin = Origin::Simulated);

}  // namespace twticker::site
