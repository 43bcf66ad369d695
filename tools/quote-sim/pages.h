// The simulated quote site's pages, rendered as Big5 HTML bytes.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "quote-sim/market.h"

namespace twticker::sim {

// The quote page of one stock at "/q/q?s=CODE". The first "nowrap>" of the page opens the time
// cell, then come the price cell ("nowrap><b>") and the change cell ("nowrap><font" and fifteen
// bytes of colour); the name stands in the form's hidden "stkname" field. `timeOfDay` is "HH:MM".
std::string quotePage(const StockQuote& stock, std::string_view timeOfDay);

// The site's answer to a code it does not know: "查無此股票資料".
std::string unknownCodePage(std::string_view code);

// The home page at "/": the index table, whose first row is the market index (加權指數), its
// change cell opening with "</span></td><td class=" and "chg up", "chg down" or "chg flat".
// The first few stocks are listed below as the most active.
std::string homePage(std::span<const IndexQuote> indices, std::span<const StockQuote> stocks,
                     std::string_view timeOfDay);

// The page of any other path.
std::string notFoundPage();

}  // namespace twticker::sim
