// The holdings against the prices last seen on the lines: each holding's value and the totals.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/broker_math.h"
#include "core/holdings.h"
#include "core/quote_numbers.h"

namespace twticker {

// The price and yesterday's close from a line's own cells (close = price − change); none when
// either cell holds no number, so any quote site's line serves.
std::optional<MarketPrice> marketFromCells(const QuoteNumbers& numbers);

struct PortfolioTotals {
  HoldingValue sum;        // over the priced holdings
  std::size_t held = 0;    // holdings in set.ini
  std::size_t priced = 0;  // of them, those with a price seen
  bool delayed = false;    // a stale, halted or closed-day price is among them
  // Today's change as hundredths of a per cent of the value at yesterday's close.
  std::optional<std::int64_t> todayHundredths() const;
};

class Portfolio {
 public:
  explicit Portfolio(HoldingsSettings settings = {});

  const HoldingsSettings& settings() const { return m_settings; }
  const Holding* holding(std::string_view code) const;
  // The codes held, as set.ini writes them.
  std::vector<std::string> codes() const;

  // A line was written for `code`: its price (none: the line shows none, and the holding goes
  // unpriced) and whether that price is not live (stale, halted, a closed day).
  void priceSeen(std::string_view code, const std::optional<MarketPrice>& market, bool delayed);

  // No fresh price could be had for `code`: the last one seen stays, counted as delayed.
  void markDelayed(std::string_view code);

  std::optional<HoldingValue> valueOf(std::string_view code) const;
  PortfolioTotals totals() const;

 private:
  struct Seen {
    MarketPrice market;
    bool delayed = false;
  };
  HoldingsSettings m_settings;
  std::map<std::string, Seen> m_seen;  // by code with ASCII letters lowered
};

}  // namespace twticker
