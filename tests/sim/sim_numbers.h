// Test helpers: read a number the ticker shows back into cents, independently of the simulator.
#pragma once

#include <optional>
#include <string_view>

#include "quote-sim/ticks.h"

namespace twticker::sim {

struct ShownNumber {
  Cents cents = 0;
  int decimals = 0;  // 0, 1 or 2 digits after the point
};

// "1085" / "1085." / "595.0" / "59.80" / "9.85": digits, an optional point, at most two decimals.
inline std::optional<ShownNumber> parseCents(std::string_view text) {
  ShownNumber n;
  bool point = false;
  Cents whole = 0;
  Cents fraction = 0;
  int digits = 0;
  for (const char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      ++digits;
      if (!point) whole = whole * 10 + (c - '0');
      if (point && n.decimals == 2) return std::nullopt;
      if (point) fraction = fraction * 10 + (c - '0'), ++n.decimals;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  n.cents = whole * 100 + fraction * (n.decimals == 0 ? 0 : n.decimals == 1 ? 10 : 1);
  return n;
}

// The value as far as `decimals` digits after the point go.
inline Cents truncated(Cents cents, int decimals) {
  const Cents unit = decimals == 2 ? 1 : decimals == 1 ? 10 : 100;
  return cents / unit * unit;
}

}  // namespace twticker::sim
