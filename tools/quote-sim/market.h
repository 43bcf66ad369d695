// The simulated trading day: every listing's price walk and the indices, moved step by step.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quote-sim/listings.h"

namespace twticker::sim {

// One listed stock as the demo market moves it.
struct SimulatedStock {
  const Listing* listing = nullptr;
  std::string nameBig5;
  Cents price = 0;
  Cents open = 0;
  Cents high = 0;
  Cents low = 0;
  std::int64_t volume = 0;  // lots (張) traded today
};

// One index as the demo market moves it.
struct SimulatedIndex {
  const IndexListing* listing = nullptr;
  std::string nameBig5;
  Cents value = 0;
};

enum class Direction { Up, Down, Flat };

Direction directionOf(Cents now, Cents reference);

// The price `ticks` ticks up (or down, when negative) from `price`, held within the listing's
// daily limits.
Cents movedPrice(Cents price, const Listing& listing, int ticks);

class Market {
 public:
  // Names are converted to Big5 here, once; the same seed gives the same walk.
  explicit Market(std::uint64_t seed);

  // Moves every price and index by one step of its walk.
  void step();
  void step(int count);

  // The quote of a code, or nullptr for a code the market does not know.
  const SimulatedStock* find(std::string_view code) const;

  std::span<const SimulatedStock> stocks() const { return m_stocks; }
  std::span<const SimulatedIndex> indices() const { return m_indices; }

 private:
  void moveStock(SimulatedStock& stock);
  void moveIndex(SimulatedIndex& index);
  // A whole number in [0, bound), from the one generator that drives the whole walk.
  std::int64_t draw(std::int64_t bound);

  std::mt19937_64 m_random;
  std::vector<SimulatedStock> m_stocks;
  std::vector<SimulatedIndex> m_indices;
};

}  // namespace twticker::sim
