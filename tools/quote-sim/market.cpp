// The simulated trading day: a random walk on the tick grid within the daily limits.
#include "quote-sim/market.h"

#include <algorithm>

#include "site/page_templates.h"

namespace twticker::sim {

using site::ownBig5;
namespace {

// Per mille chance of a one-tick move each way when the price stands at the reference; the pull
// back toward the reference grows with the distance, so few prices sit at a limit all day.
constexpr std::int64_t kMoveChance = 240;
constexpr std::int64_t kPullBack = 100;
constexpr std::int64_t kDoubleStepChance = 40;

}  // namespace

Direction directionOf(Cents now, Cents reference) {
  if (now > reference) return Direction::Up;
  if (now < reference) return Direction::Down;
  return Direction::Flat;
}

Cents movedPrice(Cents price, const Listing& listing, int ticks) {
  for (; ticks > 0; --ticks) price = tickUp(price, listing.kind);
  for (; ticks < 0; ++ticks) price = tickDown(price, listing.kind);
  return std::clamp(price, limitDown(listing.reference, listing.kind),
                    limitUp(listing.reference, listing.kind));
}

Market::Market(std::uint64_t seed) : m_random(seed) {
  for (const Listing& listing : listings()) {
    const Cents p = listing.reference;
    m_stocks.push_back(SimulatedStock{&listing, ownBig5(listing.name), p, p, p, p, 0});
  }
  for (const IndexListing& listing : indexListings()) {
    m_indices.push_back(SimulatedIndex{&listing, ownBig5(listing.name), listing.reference});
  }
}

std::int64_t Market::draw(std::int64_t bound) {
  return static_cast<std::int64_t>(m_random() % static_cast<std::uint64_t>(bound));
}

void Market::step() {
  for (SimulatedStock& stock : m_stocks) moveStock(stock);
  for (SimulatedIndex& index : m_indices) moveIndex(index);
}

void Market::step(int count) {
  for (int i = 0; i < count; ++i) step();
}

const SimulatedStock* Market::find(std::string_view code) const {
  const auto it = std::find_if(m_stocks.begin(), m_stocks.end(),
                               [&](const SimulatedStock& s) { return s.listing->code == code; });
  return it == m_stocks.end() ? nullptr : &*it;
}

void Market::moveStock(SimulatedStock& stock) {
  const Listing& l = *stock.listing;
  const Cents up = limitUp(l.reference, l.kind);
  const Cents down = limitDown(l.reference, l.kind);
  // Moves away from the reference lose chance in step with the way already gone to the limit.
  const Cents span = stock.price >= l.reference ? up - l.reference : l.reference - down;
  const std::int64_t lean = span > 0 ? kPullBack * (stock.price - l.reference) / span : 0;
  const std::int64_t r = draw(1000);
  const int ticks = draw(1000) < kDoubleStepChance ? 2 : 1;
  int move = 0;
  if (r < kMoveChance - lean) {
    move = ticks;
  } else if (r < 2 * kMoveChance) {
    move = -ticks;
  }
  stock.price = movedPrice(stock.price, l, move);
  if (stock.volume == 0) stock.open = stock.high = stock.low = stock.price;  // first trade
  stock.high = std::max(stock.high, stock.price);
  stock.low = std::min(stock.low, stock.price);
  stock.volume += 1 + draw(40) * draw(8);
}

void Market::moveIndex(SimulatedIndex& index) {
  const IndexListing& l = *index.listing;
  const Cents max = l.maxStep;
  // A pull toward the previous close: a hundredth of the distance, at most half a step.
  const Cents lean = std::clamp<Cents>((index.value - l.reference) / 100, -max / 2, max / 2);
  index.value += draw(2 * max + 1) - max - lean;
}

}  // namespace twticker::sim
