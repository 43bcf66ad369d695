// A holding's buy cost, net value, unrealised gain and today's change, reckoned as a broker does.
#include "core/broker_math.h"

#include <algorithm>

namespace twticker {
namespace {

// Fee and tax products pass 64 bits before they are divided down (a value in cents times two
// rates in ten-thousandths); the wide type holds them exactly.
__extension__ typedef __int128 WideInt;

// Ten-thousandths of a NT$ per cent: price decimals against cents.
constexpr std::int64_t kDecimalPerCent = kDecimalScale / kCentsPerDollar;
// A per cent rate in ten-thousandths, applied to cents and truncated to whole dollars.
constexpr WideInt kPercentRateDivisor =
    WideInt{kCentsPerDollar} * 100 * kDecimalScale;  // cents, per cent, rate scale

bool isEtfCode(std::string_view code) { return code.starts_with("00"); }

// "1,234,567": a comma before every third digit from the right.
std::string groupedDigits(std::int64_t magnitude) {
  const std::string digits = std::to_string(magnitude);
  std::string grouped;
  for (std::size_t at = 0; at < digits.size(); ++at) {
    if (at > 0 && (digits.size() - at) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[at]);
  }
  return grouped;
}

}  // namespace

Cents tradeValue(std::int64_t shares, Decimal price) { return shares * price / kDecimalPerCent; }

std::int64_t brokerFee(Cents value, bool oddLot, const BrokerRates& rates) {
  if (value <= 0) return 0;
  const WideInt product = WideInt{value} * rates.feePercent * rates.feeDiscount;
  const auto fee = static_cast<std::int64_t>(product / (kPercentRateDivisor * kDecimalScale));
  const std::int64_t least = oddLot ? std::min<std::int64_t>(rates.minFee, 1) : rates.minFee;
  return std::max(fee, least);
}

std::int64_t feeForShares(std::int64_t shares, Decimal price, const BrokerRates& rates) {
  const std::int64_t boardShares = shares / kSharesPerBoardLot * kSharesPerBoardLot;
  const std::int64_t oddShares = shares - boardShares;
  std::int64_t fee = 0;
  if (boardShares > 0) fee += brokerFee(tradeValue(boardShares, price), false, rates);
  if (oddShares > 0) fee += brokerFee(tradeValue(oddShares, price), true, rates);
  return fee;
}

std::int64_t saleTax(Cents value, std::string_view code, const BrokerRates& rates) {
  if (value <= 0) return 0;
  const Decimal percent = isEtfCode(code) ? rates.etfTaxPercent : rates.taxPercent;
  return static_cast<std::int64_t>(WideInt{value} * percent / kPercentRateDivisor);
}

HoldingValue valueHolding(const Holding& holding, const MarketPrice& market,
                          const BrokerRates& rates) {
  HoldingValue value;
  for (const Lot& lot : holding.lots) {
    value.shares += lot.shares;
    value.buyCost += tradeValue(lot.shares, lot.cost) +
                     feeForShares(lot.shares, lot.cost, rates) * kCentsPerDollar;
  }
  value.marketValue = tradeValue(value.shares, market.price);
  // Sold all at once: the whole 張 as one trade, the odd shares as another.
  const std::int64_t sellFee = feeForShares(value.shares, market.price, rates);
  const std::int64_t boardShares = value.shares / kSharesPerBoardLot * kSharesPerBoardLot;
  const std::int64_t tax =
      saleTax(tradeValue(boardShares, market.price), holding.code, rates) +
      saleTax(tradeValue(value.shares - boardShares, market.price), holding.code, rates);
  value.netValue = value.marketValue - (sellFee + tax) * kCentsPerDollar;
  value.unrealised = value.netValue - value.buyCost;
  value.today = value.shares * (market.price - market.close) / kDecimalPerCent;
  return value;
}

HoldingValue sumValues(const std::vector<HoldingValue>& values) {
  HoldingValue total;
  for (const HoldingValue& value : values) {
    total.buyCost += value.buyCost;
    total.marketValue += value.marketValue;
    total.netValue += value.netValue;
    total.unrealised += value.unrealised;
    total.today += value.today;
  }
  return total;
}

std::optional<std::int64_t> percentOf(Cents part, Cents whole) {
  if (whole == 0) return std::nullopt;
  const WideInt scaled = WideInt{part} * 100 * 100;
  const WideInt magnitude = (scaled < 0 ? -scaled : scaled) * 2 + (whole < 0 ? -whole : whole);
  const auto rounded =
      static_cast<std::int64_t>(magnitude / (WideInt{whole < 0 ? -whole : whole} * 2));
  return (scaled < 0) != (whole < 0) ? -rounded : rounded;
}

std::string dollarsText(Cents amount) {
  const std::int64_t dollars = amount / kCentsPerDollar;
  std::string text(dollars < 0 ? "-" : "");
  text.append(groupedDigits(dollars < 0 ? -dollars : dollars));
  return text;
}

std::string signedDollarsText(Cents amount) {
  const std::int64_t dollars = amount / kCentsPerDollar;
  if (dollars == 0) return "0";
  std::string text(dollars < 0 ? "-" : "+");
  text.append(groupedDigits(dollars < 0 ? -dollars : dollars));
  return text;
}

std::string signedPercentText(std::int64_t hundredths) {
  const std::int64_t magnitude = hundredths < 0 ? -hundredths : hundredths;
  std::string text(hundredths < 0 ? "-" : (hundredths > 0 ? "+" : ""));
  text.append(std::to_string(magnitude / 100));
  text.push_back('.');
  if (magnitude % 100 < 10) text.push_back('0');
  text.append(std::to_string(magnitude % 100));
  return text;
}

}  // namespace twticker
