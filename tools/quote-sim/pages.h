// The simulated market's pages: its quotes handed to the shared page makers.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "quote-sim/market.h"
#include "site/pages.h"

namespace twticker::sim {

// The quote page of one stock; at the upper limit nobody sells, and the ask shows a dash.
// `timeOfDay` is "HH:MM".
std::string quotePage(const StockQuote& stock, std::string_view timeOfDay);

// The home page: every index, then the first few stocks as the most active.
std::string homePage(std::span<const IndexQuote> indices, std::span<const StockQuote> stocks,
                     std::string_view timeOfDay);

}  // namespace twticker::sim
