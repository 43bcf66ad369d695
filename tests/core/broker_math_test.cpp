// The broker's arithmetic: worked examples a user can check against a statement, line by line.
#include "core/broker_math.h"

#include <gtest/gtest.h>

#include <string>

namespace twticker {
namespace {

constexpr Decimal kScale = kDecimalScale;
constexpr Cents kDollar = kCentsPerDollar;

BrokerRates ratesWith(Decimal feeDiscount, std::int64_t minFee) {
  BrokerRates rates;
  rates.feeDiscount = feeDiscount;
  rates.minFee = minFee;
  return rates;
}

struct WorkedExample {
  const char* label;
  Holding holding;
  MarketPrice market;
  BrokerRates rates;
  HoldingValue expected;
  std::int64_t unrealisedHundredths;  // unrealised as a per cent of the buy cost
  friend void PrintTo(const WorkedExample& c, std::ostream* os) { *os << c.label; }
};

class WorkedExampleTest : public ::testing::TestWithParam<WorkedExample> {};

TEST_P(WorkedExampleTest, MatchesTheStatement) {
  const WorkedExample& c = GetParam();
  const HoldingValue value = valueHolding(c.holding, c.market, c.rates);
  EXPECT_EQ(value, c.expected);
  EXPECT_EQ(percentOf(value.unrealised, value.buyCost), c.unrealisedHundredths);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, WorkedExampleTest,
    ::testing::Values(
        // 2張 of 2330 bought at 980, now 1000, yesterday 990; default rates.
        //   buy:  2,000 × 980 = 1,960,000; fee 1,960,000 × 0.1425 % = 2,793 -> cost 1,962,793
        //   sell: 2,000,000; fee 2,000,000 × 0.1425 % = 2,850; tax 0.3 % = 6,000
        //         net 2,000,000 − 2,850 − 6,000 = 1,991,150
        //   unrealised 1,991,150 − 1,962,793 = 28,357 = 1.4447 % of the cost -> 1.44 %
        //   today 2,000 × (1000 − 990) = 20,000
        WorkedExample{"RoundLots",
                      {"2330", {{2000, 980 * kScale}}},
                      {1000 * kScale, 990 * kScale},
                      BrokerRates{},
                      {2000, 1962793 * kDollar, 2000000 * kDollar, 1991150 * kDollar,
                       28357 * kDollar, 20000 * kDollar},
                      144},
        // 1張 of 2603 at 200, now 180, yesterday 185: a loss.
        //   buy 200,000 + fee 285 = 200,285; sell 180,000 − fee 256 (256.5) − tax 540 = 179,204
        //   unrealised 179,204 − 200,285 = −21,081 = −10.5255 % -> −10.53 %; today −5,000
        WorkedExample{"Loss",
                      {"2603", {{1000, 200 * kScale}}},
                      {180 * kScale, 185 * kScale},
                      BrokerRates{},
                      {1000, 200285 * kDollar, 180000 * kDollar, 179204 * kDollar, -21081 * kDollar,
                       -5000 * kDollar},
                      -1053},
        // 150 shares (odd lot) of 2317 at 105.5, now 110, yesterday 111.
        //   buy 15,825; fee 22.55 -> 22 (an odd lot needs only 1) -> cost 15,847
        //   sell 16,500; fee 23.51 -> 23; tax 49.5 -> 49; net 16,428
        //   unrealised 581 = 3.6663 % -> 3.67 %; today 150 × −1 = −150
        WorkedExample{
            "OddLot",
            {"2317", {{150, 1055000}}},
            {110 * kScale, 111 * kScale},
            BrokerRates{},
            {150, 15847 * kDollar, 16500 * kDollar, 16428 * kDollar, 581 * kDollar, -150 * kDollar},
            367},
        // 30 shares of 2884 at 25, 6折: buy 750, fee 750 × 0.1425 % × 0.6 = 0.64 -> 0, an odd
        // lot's least 1 -> cost 751; now 25.5: 765, fee 0.65 -> 1, tax 2.29 -> 2, net 762
        //   unrealised 11 = 1.4647 % -> 1.46 %; today 30 × 0.5 = 15 (yesterday 25)
        WorkedExample{"OddLotLeastFee",
                      {"2884", {{30, 25 * kScale}}},
                      {255000, 25 * kScale},
                      ratesWith(6000, 20),
                      {30, 751 * kDollar, 765 * kDollar, 762 * kDollar, 11 * kDollar, 15 * kDollar},
                      146},
        // 3張 of the ETF 0050 at 150, 6折, now 160, yesterday 158.
        //   buy 450,000; fee 450,000 × 0.1425 % × 0.6 = 384.75 -> 384 -> cost 450,384
        //   sell 480,000; fee 410.4 -> 410; ETF tax 0.1 % = 480; net 479,110
        //   unrealised 28,726 = 6.3781 % -> 6.38 %; today 3,000 × 2 = 6,000
        WorkedExample{"Etf",
                      {"0050", {{3000, 150 * kScale}}},
                      {160 * kScale, 158 * kScale},
                      ratesWith(6000, 20),
                      {3000, 450384 * kDollar, 480000 * kDollar, 479110 * kDollar, 28726 * kDollar,
                       6000 * kDollar},
                      638},
        // 1張 of 2409 at 10: the fee 14.25 is below the least, 20 -> cost 10,020.
        //   now 10.5: 10,500; fee 14.96 -> 20; tax 31.5 -> 31; net 10,449
        //   unrealised 429 = 4.2814 % -> 4.28 %; today 1,000 × 0.1 = 100 (yesterday 10.4)
        WorkedExample{
            "LeastFee",
            {"2409", {{1000, 10 * kScale}}},
            {105000, 104000},
            BrokerRates{},
            {1000, 10020 * kDollar, 10500 * kDollar, 10449 * kDollar, 429 * kDollar, 100 * kDollar},
            428},
        // Two lots of 2330 at 2.8折: 1張 at 600 and 500 shares at 620; now 1000, yesterday 1005.
        //   buy 600,000 + fee 239 (239.4) and 310,000 + fee 123 (123.69) -> cost 910,362
        //   sell 1,500 shares as 1張 (1,000,000: fee 399, tax 3,000) and 500 odd shares
        //   (500,000: fee 199 (199.5), tax 1,500): net 1,500,000 − 5,098 = 1,494,902
        //   unrealised 584,540 = 64.2096 % -> 64.21 %; today 1,500 × −5 = −7,500
        WorkedExample{"DiscountAndTwoLots",
                      {"2330", {{1000, 600 * kScale}, {500, 620 * kScale}}},
                      {1000 * kScale, 1005 * kScale},
                      ratesWith(2800, 20),
                      {1500, 910362 * kDollar, 1500000 * kDollar, 1494902 * kDollar,
                       584540 * kDollar, -7500 * kDollar},
                      6421},
        // The manual's worked example: 2張 of 2330 at 980, 6折, now 1010, yesterday 1040.
        //   buy 1,960,000 + fee 1,675 (1,675.8) = 1,961,675; sell 2,020,000 − fee 1,727
        //   (1,727.1) − tax 6,060 = 2,012,213; unrealised 50,538 (2.5763 %); today −60,000
        WorkedExample{"ManualRoundLots",
                      {"2330", {{2000, 980 * kScale}}},
                      {1010 * kScale, 1040 * kScale},
                      ratesWith(6000, 20),
                      {2000, 1961675 * kDollar, 2020000 * kDollar, 2012213 * kDollar,
                       50538 * kDollar, -60000 * kDollar},
                      258},
        // ... and its odd lot of 0050: 150 at 145.2, now 187.3, yesterday 187.35.
        //   buy 21,780 + fee 18 (18.62) = 21,798; sell 28,095 − fee 24 (24.02) − ETF tax 28
        //   (28.095) = 28,043; unrealised 6,245 (28.6494 %); today 150 × −0.05 = −7.50
        WorkedExample{
            "ManualOddLotEtf",
            {"0050", {{150, 1452000}}},
            {1873000, 1873500},
            ratesWith(6000, 20),
            {150, 21798 * kDollar, 28095 * kDollar, 28043 * kDollar, 6245 * kDollar, -750},
            2865}));

TEST(BrokerFeeTest, TruncatesThenAppliesTheLeast) {
  struct Case {
    Cents value;
    bool oddLot;
    BrokerRates rates;
    std::int64_t fee;
  };
  const Case cases[] = {
      {1000000 * kDollar, false, BrokerRates{}, 1425},  // exactly 1,425
      {1000099 * kDollar, false, BrokerRates{}, 1425},  // 1,425.14 -> 1,425
      {14035 * kDollar, false, BrokerRates{}, 20},      // 19.99 -> the least, 20
      {14036 * kDollar, false, BrokerRates{}, 20},      // 20.0013 -> 20
      {14737 * kDollar, false, BrokerRates{}, 21},      // 21.0002 -> 21
      {100 * kDollar, true, BrokerRates{}, 1},          // 0.14 -> an odd lot's least, 1
      {100 * kDollar, true, ratesWith(10000, 0), 0},    // no least at all
      {100 * kDollar, false, ratesWith(10000, 0), 0},   // 0.14 -> 0
      {0, false, BrokerRates{}, 0},                     // no trade, no fee
  };
  for (const Case& c : cases) {
    EXPECT_EQ(brokerFee(c.value, c.oddLot, c.rates), c.fee) << c.value;
  }
}

TEST(SaleTaxTest, StockOrEtfTruncated) {
  const BrokerRates rates;
  EXPECT_EQ(saleTax(16500 * kDollar, "2317", rates), 49);   // 49.5
  EXPECT_EQ(saleTax(16500 * kDollar, "0050", rates), 16);   // 16.5
  EXPECT_EQ(saleTax(16500 * kDollar, "00878", rates), 16);  // every "00" code is an ETF
  EXPECT_EQ(saleTax(16500 * kDollar, "5000", rates), 49);   // "00" inside a code is no ETF
  EXPECT_EQ(saleTax(33 * kDollar, "2330", rates), 0);       // 0.099
}

TEST(BrokerMathTest, ValuesBeyondSixtyFourBitProductsStayExact) {
  // 50 codes of 20 lots of 100,000張 at 99,999.9999: the products pass 2^63 before division.
  const Lot bigLot{kMaxLotShares, 999999999};
  const Holding holding{"2330", std::vector<Lot>(kMaxLotsPerHolding, bigLot)};
  const HoldingValue value = valueHolding(holding, {999999999, 999999999}, BrokerRates{});
  const Cents perLot = tradeValue(kMaxLotShares, 999999999);
  EXPECT_EQ(perLot, 999999999000000);  // NT$ 9,999,999,990,000
  // Each lot's fee: 9,999,999,990,000 × 0.1425 % = 14,249,999,985.75 -> 14,249,999,985.
  EXPECT_EQ(value.buyCost, 20 * (perLot + 14249999985 * kDollar));
  EXPECT_EQ(value.today, 0);
  EXPECT_LT(value.unrealised, 0);
}

TEST(PercentTest, RoundsHalfAwayFromZero) {
  EXPECT_EQ(percentOf(1, 200), 50);  // 0.5 %
  EXPECT_EQ(percentOf(1, 3), 3333);  // 33.333 %
  EXPECT_EQ(percentOf(2, 3), 6667);  // 66.667 %
  EXPECT_EQ(percentOf(-2, 3), -6667);
  EXPECT_EQ(percentOf(1, 20000), 1);  // 0.005 % -> 0.01 %
  EXPECT_EQ(percentOf(-1, 20000), -1);
  EXPECT_EQ(percentOf(1, 20001), 0);
  EXPECT_EQ(percentOf(5, 0), std::nullopt);
}

TEST(MoneyTextTest, WholeDollarsGroupedWithTheirSign) {
  EXPECT_EQ(signedDollarsText(2835700), "+28,357");
  EXPECT_EQ(signedDollarsText(-2108199), "-21,081");  // cents dropped toward zero
  EXPECT_EQ(signedDollarsText(99), "0");
  EXPECT_EQ(signedDollarsText(-100000000000), "-1,000,000,000");
  EXPECT_EQ(dollarsText(199115000), "1,991,150");
  EXPECT_EQ(dollarsText(99900), "999");
  EXPECT_EQ(signedPercentText(144), "+1.44");
  EXPECT_EQ(signedPercentText(-1053), "-10.53");
  EXPECT_EQ(signedPercentText(-5), "-0.05");
  EXPECT_EQ(signedPercentText(0), "0.00");
}

}  // namespace
}  // namespace twticker
