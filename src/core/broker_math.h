// What a holding is worth as a Taiwan broker's statement reckons it: the fee on each trade, the
// transaction tax on a sale, in integer cents and whole NT$.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/holdings.h"
#include "core/quote_numbers.h"

namespace twticker {

// Money in NT$ cents; a fee or a tax is always whole dollars (a multiple of 100).
using Cents = std::int64_t;
inline constexpr Cents kCentsPerDollar = 100;

// shares × price, cents below one dropped (a Taiwan price has two decimals at most, so none are).
Cents tradeValue(std::int64_t shares, Decimal price);

// The broker's fee on one trade: value × FeePercent × FeeDiscount, truncated to whole NT$, at
// least MinFee (an odd-lot trade, below one 張: at least 1 NT$, or nothing when MinFee is 0).
std::int64_t brokerFee(Cents value, bool oddLot, const BrokerRates& rates);
// The fee on selling or buying `shares` at `price`: the whole 張 go as one board-lot trade and
// the rest as one odd-lot trade, each with its own fee.
std::int64_t feeForShares(std::int64_t shares, Decimal price, const BrokerRates& rates);
// The securities transaction tax on a sale, truncated to whole NT$: TaxPercent, or
// EtfTaxPercent for a code beginning "00".
std::int64_t saleTax(Cents value, std::string_view code, const BrokerRates& rates);

// The price a line shows and the previous close behind it (price − change).
struct MarketPrice {
  Decimal price = 0;
  Decimal close = 0;
};

struct HoldingValue {
  std::int64_t shares = 0;  // over every lot
  Cents buyCost = 0;        // shares × cost of each lot + each lot's buy fee
  Cents marketValue = 0;    // shares × price
  Cents netValue = 0;       // market value − the sell fee − the sell tax
  Cents unrealised = 0;     // net value − buy cost
  Cents today = 0;          // shares × (price − previous close)
  bool operator==(const HoldingValue&) const = default;
};

HoldingValue valueHolding(const Holding& holding, const MarketPrice& market,
                          const BrokerRates& rates);

// Sums of several holdings (buy cost, net value, unrealised, today; shares are not summed).
HoldingValue sumValues(const std::vector<HoldingValue>& values);

// `part` as hundredths of a per cent of `whole`, rounded half away from zero; none for a whole
// of 0. Unrealised per cent is of the buy cost; today's per cent of the value at yesterday's
// close.
std::optional<std::int64_t> percentOf(Cents part, Cents whole);

// "+1,234" / "−56" / "0" in whole NT$ (cents dropped toward zero), "+1.23 %" style per cent text
// ("+1.23", "-0.05"); the sign is ASCII.
std::string signedDollarsText(Cents amount);
std::string dollarsText(Cents amount);
std::string signedPercentText(std::int64_t hundredths);

}  // namespace twticker
