// The simulated market's pages: its quotes handed to the shared page makers.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "quote-sim/market.h"
#include "site/pages.h"

namespace twticker::sim {

// The quote page of one stock; at the upper limit nobody sells, and the ask shows a dash.
// `timeOfDay` is "HH:MM". With `clockTime` ("HH:MM:SS") the page carries its state element: the
// walk is always trading, and a price at a daily limit is 漲停 or 跌停.
std::string quotePage(const SimulatedStock& stock, std::string_view timeOfDay,
                      std::string_view clockTime = {});

// The state the walk gives a stock: at a limit or not.
QuoteState stateOf(const SimulatedStock& stock);

// The home page: every index, then the first few stocks as the most active; with `clockTime`,
// the market's state element (trading).
std::string homePage(std::span<const SimulatedIndex> indices,
                     std::span<const SimulatedStock> stocks, std::string_view timeOfDay,
                     std::string_view clockTime = {});

}  // namespace twticker::sim
