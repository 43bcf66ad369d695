// The [Holdings] section of set.ini: the shares a user holds per code, at what cost, and the
// broker's fee and tax rates; each entry checked field by field, the malformed ones described.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/quote_numbers.h"

namespace twticker {

class Profile;

inline constexpr std::string_view kHoldingsSection = "Holdings";

// A user lists a handful of codes with a lot or two each; the bounds keep a file of junk from
// turning into as many polled codes, sums or lines on stderr.
inline constexpr std::size_t kMaxHoldings = 50;
inline constexpr std::size_t kMaxLotsPerHolding = 20;
inline constexpr std::size_t kMaxHoldingValueBytes = 400;
inline constexpr std::size_t kMaxHoldingMessages = 20;
// One lot holds at most 100,000 張 and a cost below 100,000 NT$ (a line's five-byte price):
// with 20 lots and 50 codes every sum stays far inside 64 bits.
inline constexpr std::int64_t kMaxLotShares = 100'000'000;
inline constexpr int kMaxCostWholeDigits = 5;
inline constexpr std::int64_t kSharesPerBoardLot = 1000;  // one 張

// What is bought in one trade: its shares and the price paid per share.
struct Lot {
  std::int64_t shares = 0;
  Decimal cost = 0;
  bool operator==(const Lot&) const = default;
};

struct Holding {
  std::string code;  // as written (stock codes of ASCII letters and digits)
  std::vector<Lot> lots;
  bool operator==(const Holding&) const = default;
};

// Rates as exact decimals: per cent for the fee and the taxes, a factor for the discount.
struct BrokerRates {
  Decimal feePercent = 1425;     // 0.1425 %
  Decimal feeDiscount = 10000;   // 1: no discount; 0.6 for 6折
  std::int64_t minFee = 20;      // NT$ per trade
  Decimal taxPercent = 3000;     // 0.3 % on a sale of a stock
  Decimal etfTaxPercent = 1000;  // 0.1 % on a sale of an ETF (codes beginning "00")
  bool operator==(const BrokerRates&) const = default;
};

struct HoldingsSettings {
  BrokerRates rates;
  std::vector<Holding> holdings;  // in the order of the text, each code once
};

struct HoldingsRead {
  HoldingsSettings settings;
  // One line per malformed entry, for stderr and the settings window; the last counts the rest
  // when there are more than kMaxHoldingMessages.
  std::vector<std::string> messages;
};

// The global keys of [Holdings]; every other key is a code.
inline constexpr std::string_view kFeePercentKey = "FeePercent";
inline constexpr std::string_view kFeeDiscountKey = "FeeDiscount";
inline constexpr std::string_view kMinFeeKey = "MinFee";
inline constexpr std::string_view kTaxPercentKey = "TaxPercent";
inline constexpr std::string_view kEtfTaxPercentKey = "EtfTaxPercent";
bool isHoldingsRateKey(std::string_view key);

HoldingsRead readHoldings(const Profile& profile);

// One field of an entry: the value, or the reason it is refused ("is no whole number of
// shares"), worded to follow the field's text.
template <typename T>
struct FieldRead {
  std::optional<T> value;
  std::string refusal;
};

// "2000", "2張" (UTF-8 or Big5) or "150股": a whole number of shares above 0.
FieldRead<std::int64_t> readShares(std::string_view text);
// A price above 0 with at most four decimals.
FieldRead<Decimal> readCost(std::string_view text);
// "SHARES@COST;SHARES@COST": at most kMaxLotsPerHolding lots.
FieldRead<std::vector<Lot>> readLots(std::string_view text);
// The value as the reader takes it back: whole 張 written with 張 (UTF-8), other counts as shares.
std::string lotsText(const std::vector<Lot>& lots);

// A rate key's value: a per cent or factor, or whole dollars for MinFee.
FieldRead<Decimal> readRate(std::string_view key, std::string_view text);

}  // namespace twticker
