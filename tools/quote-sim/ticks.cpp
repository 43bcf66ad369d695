// Exchange price rules: tick sizes per price band and the daily limits.
#include "quote-sim/ticks.h"

namespace twticker::sim {

Cents tickFor(Cents price, Kind kind) {
  if (kind == Kind::Etf) return price < 5000 ? 1 : 5;
  return site::tickAt(price);
}

bool isOnTick(Cents price, Kind kind) { return price > 0 && price % tickFor(price, kind) == 0; }

Cents tickUp(Cents price, Kind kind) { return price + tickFor(price, kind); }

Cents tickDown(Cents price, Kind kind) {
  // Every band's lower bound is a multiple of the tick below it, so the step stays on the grid.
  const Cents down = price - tickFor(price - 1, kind);
  return down > 0 ? down : price;
}

Cents limitUp(Cents reference, Kind kind) {
  const Cents raw = reference * 11 / 10;  // rounds down
  return raw - raw % tickFor(raw, kind);
}

Cents limitDown(Cents reference, Kind kind) {
  const Cents raw = (reference * 9 + 9) / 10;  // rounds up
  const Cents tick = tickFor(raw, kind);
  const Cents up = (raw + tick - 1) / tick * tick;
  return up;
}

}  // namespace twticker::sim
