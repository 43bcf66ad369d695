// The market the simulator knows: listed codes with their short names and reference prices.
#pragma once

#include <span>
#include <string_view>

#include "quote-sim/ticks.h"

namespace twticker::sim {

struct Listing {
  std::string_view code;
  std::string_view name;  // UTF-8; pages carry it in Big5
  Cents reference;        // yesterday's close, on the tick grid
  Kind kind = Kind::Stock;
};

struct IndexListing {
  std::string_view name;  // UTF-8
  Cents reference;        // yesterday's close in hundredths of a point
  Cents maxStep;          // largest move of one step
};

// Real Taiwan-listed codes with their short names, two to seven characters long.
std::span<const Listing> listings();

// The market index (加權指數) first, then a few sector indices.
std::span<const IndexListing> indexListings();

}  // namespace twticker::sim
