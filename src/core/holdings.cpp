// The [Holdings] section of set.ini: lots per code and the broker's rates, checked field by field.
#include "core/holdings.h"

#include <array>

#include "core/alert_settings.h"
#include "core/byte_text.h"
#include "core/profile.h"
#include "core/setting_rows.h"

namespace twticker {
namespace {

// 張 and 股 as a user's editor may save them: UTF-8, or Big5 like the rest of the ticker's bytes.
constexpr std::array<std::string_view, 2> kBoardLotUnits = {"\xE5\xBC\xB5", "\xB1\x69"};
constexpr std::array<std::string_view, 2> kShareUnits = {"\xE8\x82\xA1", "\xAA\xD1"};
constexpr std::string_view kBoardLotUnitText = "\xE5\xBC\xB5";
// Whole digits of a share count: kMaxLotShares has nine.
constexpr int kMaxShareDigits = 9;

struct RateLimit {
  std::string_view key;
  Decimal lowest;  // allowed, unless `aboveLowest`
  bool aboveLowest;
  Decimal highest;
  bool wholeNumber;
  std::string_view refusal;
};

// No broker charges or state taxes more than 1 % of a trade; a minimum fee is a few dozen NT$.
constexpr std::array<RateLimit, 5> kRateLimits = {{
    {kFeePercentKey, 0, false, kDecimalScale, false, "is no per cent from 0 to 1"},
    {kFeeDiscountKey, 0, true, kDecimalScale, false, "is no factor above 0 and at most 1"},
    {kMinFeeKey, 0, false, 1000 * kDecimalScale, true, "is no whole NT$ from 0 to 1000"},
    {kTaxPercentKey, 0, false, kDecimalScale, false, "is no per cent from 0 to 1"},
    {kEtfTaxPercentKey, 0, false, kDecimalScale, false, "is no per cent from 0 to 1"},
}};

const RateLimit* rateLimitFor(std::string_view key) {
  for (const RateLimit& limit : kRateLimits) {
    if (lowerAscii(limit.key) == lowerAscii(key)) return &limit;
  }
  return nullptr;
}

// `text` without the unit at its end; `matched` says whether one of `units` was there.
std::string_view withoutUnit(std::string_view text, const std::array<std::string_view, 2>& units,
                             bool& matched) {
  for (const std::string_view unit : units) {
    if (text.ends_with(unit)) {
      matched = true;
      return trimBlanks(text.substr(0, text.size() - unit.size()));
    }
  }
  return text;
}

class Reader {
 public:
  void entry(const std::string& key, const std::string& value) {
    if (isHoldingsRateKey(key)) return;  // read from its row
    if (!isAlertCode(key)) return m_messages.add(key, value, "is no stock code");
    if (m_read.settings.holdings.size() >= kMaxHoldings) {
      return m_messages.add(key, value,
                            "is past the first " + std::to_string(kMaxHoldings) + " codes");
    }
    FieldRead<std::vector<Lot>> lots = readLots(value);
    if (!lots.value) return m_messages.add(key, value, lots.refusal);
    m_read.settings.holdings.push_back(Holding{key, std::move(*lots.value)});
  }

  // A rate's row: its default when the key is missing, the default and a message when refused.
  void rate(const Profile& profile, const SettingRow& row) {
    const std::string value = readSettingValue(profile, row);
    if (readRate(row.key, value).value) return rate(std::string(row.key), value);
    m_messages.add(row.key, value, readRate(row.key, value).refusal);
    rate(std::string(row.key), std::string(row.fallback));
  }

  HoldingsRead finish() {
    m_read.messages = m_messages.take();
    return std::move(m_read);
  }

  void rate(const std::string& key, const std::string& value) {
    const FieldRead<Decimal> read = readRate(key, value);
    if (!read.value) return m_messages.add(key, value, read.refusal);
    BrokerRates& rates = m_read.settings.rates;
    const std::string name = lowerAscii(key);
    if (name == lowerAscii(kFeePercentKey)) rates.feePercent = *read.value;
    if (name == lowerAscii(kFeeDiscountKey)) rates.feeDiscount = *read.value;
    if (name == lowerAscii(kMinFeeKey)) rates.minFee = *read.value / kDecimalScale;
    if (name == lowerAscii(kTaxPercentKey)) rates.taxPercent = *read.value;
    if (name == lowerAscii(kEtfTaxPercentKey)) rates.etfTaxPercent = *read.value;
  }

 private:
  HoldingsRead m_read;
  BadEntryMessages m_messages{"Holdings", kMaxHoldingMessages};
};

}  // namespace

bool isHoldingsRateKey(std::string_view key) {
  for (const SettingRow& row : settingRows()) {
    if (row.kind == SettingKind::Rate && lowerAscii(row.key) == lowerAscii(key)) return true;
  }
  return false;
}

FieldRead<std::int64_t> readShares(std::string_view text) {
  text = trimBlanks(text);
  bool boardLots = false;
  bool shares = false;
  text = withoutUnit(text, kBoardLotUnits, boardLots);
  if (!boardLots) text = withoutUnit(text, kShareUnits, shares);
  const std::optional<Decimal> count = parseDecimal(text, kMaxShareDigits);
  if (!count || *count % kDecimalScale != 0) {
    return {{}, "has no whole number of shares (N, N張 or N股)"};
  }
  const std::int64_t total = *count / kDecimalScale * (boardLots ? kSharesPerBoardLot : 1);
  if (total <= 0) return {{}, "holds no shares"};
  if (total > kMaxLotShares) return {{}, "holds more than 100000張 in one lot"};
  return {total, {}};
}

FieldRead<Decimal> readCost(std::string_view text) {
  const std::optional<Decimal> cost = parseDecimal(trimBlanks(text), kMaxCostWholeDigits);
  if (!cost || *cost <= 0) {
    return {{}, "has no cost that is a price (above 0, below 100000, four decimals at most)"};
  }
  return {cost, {}};
}

FieldRead<std::vector<Lot>> readLots(std::string_view text) {
  if (text.size() > kMaxHoldingValueBytes) {
    return {{}, "is longer than " + std::to_string(kMaxHoldingValueBytes) + " bytes"};
  }
  std::vector<Lot> lots;
  while (true) {
    const std::size_t end = text.find(';');
    const std::string_view lotText = text.substr(0, end);
    if (lots.size() >= kMaxLotsPerHolding) {
      return {{}, "has more than " + std::to_string(kMaxLotsPerHolding) + " lots"};
    }
    const std::string lotName = "lot " + std::to_string(lots.size() + 1) + " ";
    const std::size_t at = lotText.find('@');
    if (at == std::string_view::npos) return {{}, lotName + "is not SHARES@COST"};
    const FieldRead<std::int64_t> shares = readShares(lotText.substr(0, at));
    if (!shares.value) return {{}, lotName + shares.refusal};
    const FieldRead<Decimal> cost = readCost(lotText.substr(at + 1));
    if (!cost.value) return {{}, lotName + cost.refusal};
    lots.push_back(Lot{*shares.value, *cost.value});
    if (end == std::string_view::npos) return {std::move(lots), {}};
    text.remove_prefix(end + 1);
  }
}

std::string lotsText(const std::vector<Lot>& lots) {
  std::string text;
  for (const Lot& lot : lots) {
    if (!text.empty()) text += ';';
    if (lot.shares % kSharesPerBoardLot == 0) {
      text += std::to_string(lot.shares / kSharesPerBoardLot) + std::string(kBoardLotUnitText);
    } else {
      text += std::to_string(lot.shares);
    }
    text += '@' + decimalText(lot.cost);
  }
  return text;
}

FieldRead<Decimal> readRate(std::string_view key, std::string_view text) {
  const RateLimit* limit = rateLimitFor(key);
  if (limit == nullptr) return {{}, "is no rate of [Holdings]"};
  const std::optional<Decimal> rate = parseDecimal(trimBlanks(text), kMaxPriceWholeDigits);
  const bool fits = rate && *rate <= limit->highest &&
                    (limit->aboveLowest ? *rate > limit->lowest : *rate >= limit->lowest) &&
                    (!limit->wholeNumber || *rate % kDecimalScale == 0);
  if (!fits) return {{}, std::string(limit->refusal)};
  return {rate, {}};
}

HoldingsRead readHoldings(const Profile& profile) {
  Reader reader;
  for (const SettingRow& row : settingRows()) {
    if (row.kind == SettingKind::Rate) reader.rate(profile, row);
  }
  for (const auto& [key, value] : profile.entries(kHoldingsSection)) reader.entry(key, value);
  return reader.finish();
}

}  // namespace twticker
