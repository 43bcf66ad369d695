// Exchange price rules: tick sizes per price band and the daily limits, in whole cents.
#pragma once

#include "site/format.h"

namespace twticker::sim {

using site::Cents;

// Stocks and ETFs step in different ticks.
enum class Kind { Stock, Etf };

// The tick of the band a price lies in. Stocks: below 10: 0.01, 10-50: 0.05, 50-100: 0.1,
// 100-500: 0.5, 500-1000: 1, from 1000: 5. ETFs: below 50: 0.01, from 50: 0.05.
Cents tickFor(Cents price, Kind kind);

bool isOnTick(Cents price, Kind kind);

// One tick up from a price on the grid, in the band of that price.
Cents tickUp(Cents price, Kind kind);

// One tick down: in the band just below the price, so 100.00 steps to 99.90, not 99.50.
Cents tickDown(Cents price, Kind kind);

// The highest price on the grid at most 10% above the reference.
Cents limitUp(Cents reference, Kind kind);

// The lowest price on the grid at least 10% below the reference.
Cents limitDown(Cents reference, Kind kind);

}  // namespace twticker::sim
