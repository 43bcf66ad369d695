// The [Holdings] section: lots in shares or 張, several lots, the rates, and each refusal.
#include "core/holdings.h"

#include <gtest/gtest.h>

#include "core/profile.h"

#include <string>

namespace twticker {
namespace {

constexpr Decimal kScale = kDecimalScale;

HoldingsRead readText(const std::string& lines) {
  return readHoldings(Profile::parse("[Holdings]\n" + lines));
}

struct EntryCase {
  const char* label;
  std::string line;       // one line under [Holdings]
  std::vector<Lot> lots;  // the lots read for 2330; empty: none
  std::string reason;     // a part of the message; empty: no message
  friend void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.label; }
};

class HoldingEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(HoldingEntryTest, ReadsOrRefusesWithTheReason) {
  const EntryCase& c = GetParam();
  const HoldingsRead read = readText(c.line + "\n");
  if (c.lots.empty()) {
    EXPECT_TRUE(read.settings.holdings.empty());
  } else {
    ASSERT_EQ(read.settings.holdings.size(), 1u);
    EXPECT_EQ(read.settings.holdings[0].code, "2330");
    EXPECT_EQ(read.settings.holdings[0].lots, c.lots);
  }
  if (c.reason.empty()) {
    EXPECT_TRUE(read.messages.empty()) << read.messages[0];
  } else {
    ASSERT_EQ(read.messages.size(), 1u);
    EXPECT_NE(read.messages[0].find(c.reason), std::string::npos) << read.messages[0];
    EXPECT_TRUE(read.messages[0].starts_with("set.ini [Holdings]: ")) << read.messages[0];
    EXPECT_TRUE(read.messages[0].ends_with("; ignored")) << read.messages[0];
  }
}

const std::string kLongValue = "1@" + std::string(400, '1');

INSTANTIATE_TEST_SUITE_P(
    Entries, HoldingEntryTest,
    ::testing::Values(
        EntryCase{"Shares", "2330=150@145.2", {{150, 1452000}}, ""},
        EntryCase{"BoardLotsUtf8", "2330=2\xE5\xBC\xB5@980", {{2000, 980 * kScale}}, ""},
        EntryCase{"BoardLotsBig5", "2330=2\xB1\x69@980", {{2000, 980 * kScale}}, ""},
        EntryCase{"SharesUnitUtf8", "2330=150\xE8\x82\xA1@980", {{150, 980 * kScale}}, ""},
        EntryCase{"SharesUnitBig5", "2330=150\xAA\xD1@980", {{150, 980 * kScale}}, ""},
        EntryCase{"Blanks",
                  "2330 = 2 \xE5\xBC\xB5 @ 980 ; 500 @ 620 ",
                  {{2000, 980 * kScale}, {500, 620 * kScale}},
                  ""},
        EntryCase{"FourDecimals", "2330=1@0.0001", {{1, 1}}, ""},
        EntryCase{"ZeroShares", "2330=0@980", {}, "lot 1 holds no shares"},
        EntryCase{"NegativeShares", "2330=-5@980", {}, "lot 1 has no whole number of shares"},
        EntryCase{"HalfShare", "2330=1.5@980", {}, "lot 1 has no whole number of shares"},
        EntryCase{"UnknownUnit", "2330=2lots@980", {}, "lot 1 has no whole number of shares"},
        EntryCase{"TooManyShares", "2330=100001\xE5\xBC\xB5@980", {}, "more than 100000"},
        EntryCase{"ZeroCost", "2330=1000@0", {}, "lot 1 has no cost that is a price"},
        EntryCase{"WordCost", "2330=1000@abc", {}, "lot 1 has no cost that is a price"},
        EntryCase{"CostTooHigh", "2330=1000@100000", {}, "lot 1 has no cost that is a price"},
        EntryCase{"FiveDecimals", "2330=1000@1.00001", {}, "lot 1 has no cost that is a price"},
        EntryCase{"NoAt", "2330=1000", {}, "lot 1 is not SHARES@COST"},
        EntryCase{"Empty", "2330=", {}, "lot 1 is not SHARES@COST"},
        EntryCase{"BadSecondLot", "2330=1000@980;x@1", {}, "lot 2 has no whole number"},
        EntryCase{"TrailingSemicolon", "2330=1000@980;", {}, "lot 2 is not SHARES@COST"},
        EntryCase{"TooLong", "2330=" + kLongValue, {}, "is longer than 400 bytes"},
        EntryCase{"NotACode", "23 30=1000@980", {}, "is no stock code"}));

TEST(HoldingsTest, LotsAreBounded) {
  std::string lots = "1@1";
  for (std::size_t i = 1; i < kMaxLotsPerHolding; ++i) lots += ";1@1";
  EXPECT_EQ(readText("2330=" + lots + "\n").settings.holdings.at(0).lots.size(),
            kMaxLotsPerHolding);
  const HoldingsRead past = readText("2330=" + lots + ";1@1\n");
  EXPECT_TRUE(past.settings.holdings.empty());
  ASSERT_EQ(past.messages.size(), 1u);
  EXPECT_NE(past.messages[0].find("more than 20 lots"), std::string::npos);
}

TEST(HoldingsTest, CodesAreBoundedAndEachReadOnce) {
  // A repeated key is the profile's: its first occurrence wins, without a message.
  std::string lines = "2330=1@1\n2330=2@2\n";
  for (std::size_t i = 0; i < kMaxHoldings + 30; ++i) lines += std::to_string(1000 + i) + "=1@1\n";
  const HoldingsRead read = readText(lines);
  ASSERT_EQ(read.settings.holdings.size(), kMaxHoldings);
  EXPECT_EQ(read.settings.holdings[0].lots, (std::vector<Lot>{{1, kScale}}));
  // 81 codes, 31 past the bound: twenty lines and one that counts the rest.
  ASSERT_EQ(read.messages.size(), kMaxHoldingMessages + 1);
  EXPECT_NE(read.messages[0].find("past the first 50 codes"), std::string::npos);
  EXPECT_EQ(read.messages.back(), "set.ini [Holdings]: 11 more malformed entries ignored");
}

TEST(HoldingsTest, RatesHaveDefaultsAndLimits) {
  EXPECT_EQ(readText("").settings.rates, BrokerRates{});
  const BrokerRates read =
      readText("FeePercent=0.1\nfeediscount=0.28\nMinFee=1\nTaxPercent=0.15\nEtfTaxPercent=0\n")
          .settings.rates;
  EXPECT_EQ(read, (BrokerRates{1000, 2800, 1, 1500, 0}));
  struct Case {
    const char* line;
    const char* reason;
  };
  const Case refused[] = {
      {"FeePercent=1.5", "is no per cent from 0 to 1"},
      {"FeePercent=-0.1", "is no per cent from 0 to 1"},
      {"FeeDiscount=0", "is no factor above 0 and at most 1"},
      {"FeeDiscount=6", "is no factor above 0 and at most 1"},
      {"MinFee=20.5", "is no whole NT$ from 0 to 1000"},
      {"MinFee=1001", "is no whole NT$ from 0 to 1000"},
      {"TaxPercent=abc", "is no per cent from 0 to 1"},
      {"EtfTaxPercent=", "is no per cent from 0 to 1"},
  };
  for (const Case& c : refused) {
    const HoldingsRead bad = readText(std::string(c.line) + "\n");
    EXPECT_EQ(bad.settings.rates, BrokerRates{}) << c.line;
    ASSERT_EQ(bad.messages.size(), 1u) << c.line;
    EXPECT_NE(bad.messages[0].find(c.reason), std::string::npos) << bad.messages[0];
  }
}

TEST(HoldingsTest, LotsTextReadsBackAsItWasWritten) {
  const std::vector<std::vector<Lot>> cases = {
      {{2000, 980 * kScale}},
      {{150, 1452000}},
      {{1000, 600 * kScale}, {500, 6205000}, {1, 1}},
  };
  for (const std::vector<Lot>& lots : cases) {
    EXPECT_EQ(readLots(lotsText(lots)).value, lots) << lotsText(lots);
  }
  EXPECT_EQ(lotsText({{2000, 980 * kScale}, {150, 1452000}}), "2\xE5\xBC\xB5@980;150@145.2");
}

}  // namespace
}  // namespace twticker
