// The portfolio: prices from a line's cells, each holding's value and the totals over them.
#include "core/portfolio.h"

#include <gtest/gtest.h>

namespace twticker {
namespace {

constexpr Decimal kScale = kDecimalScale;
constexpr Cents kDollar = kCentsPerDollar;

HoldingsSettings twoHoldings() {
  HoldingsSettings settings;
  settings.holdings = {{"2330", {{2000, 980 * kScale}}}, {"0050", {{3000, 150 * kScale}}}};
  return settings;
}

TEST(MarketFromCellsTest, CloseIsPriceLessChange) {
  EXPECT_EQ(marketFromCells({1000 * kScale, 10 * kScale})->close, 990 * kScale);
  EXPECT_EQ(marketFromCells({1000 * kScale, -15 * kScale})->close, 1015 * kScale);
  EXPECT_EQ(marketFromCells({1000 * kScale, 0})->close, 1000 * kScale);
  EXPECT_FALSE(marketFromCells({1000 * kScale, std::nullopt}));  // the sign cut away
  EXPECT_FALSE(marketFromCells({std::nullopt, 10 * kScale}));
  EXPECT_FALSE(marketFromCells({0, 0}));  // no trade yet shows no price
}

TEST(PortfolioTest, TotalsCoverThePricedHoldings) {
  Portfolio portfolio(twoHoldings());
  EXPECT_EQ(portfolio.totals().priced, 0u);
  EXPECT_EQ(portfolio.totals().held, 2u);
  portfolio.priceSeen("2330", MarketPrice{1000 * kScale, 990 * kScale}, false);
  portfolio.priceSeen("9999", MarketPrice{1 * kScale, 1 * kScale}, false);  // not held
  const PortfolioTotals one = portfolio.totals();
  EXPECT_EQ(one.priced, 1u);
  EXPECT_EQ(one.sum.unrealised, 28357 * kDollar);  // the RoundLots statement
  EXPECT_FALSE(one.delayed);
  // 0050 at 160 (yesterday 158), default fee: buy 450,000 + 641 (641.25); sell 480,000 − 684
  // (684) − 480 = 478,836; unrealised 28,195.
  portfolio.priceSeen("0050", MarketPrice{160 * kScale, 158 * kScale}, true);
  const PortfolioTotals both = portfolio.totals();
  EXPECT_EQ(both.priced, 2u);
  EXPECT_TRUE(both.delayed);
  EXPECT_EQ(portfolio.valueOf("0050")->unrealised, 28195 * kDollar);
  EXPECT_EQ(both.sum.unrealised, (28357 + 28195) * kDollar);
  EXPECT_EQ(both.sum.today, (20000 + 6000) * kDollar);
  // Today 26,000 of yesterday's 2,454,000 (1,980,000 + 474,000) = 1.0595 % -> 1.06 %.
  EXPECT_EQ(both.todayHundredths(), 106);
  // A line without a price leaves its holding unpriced again.
  portfolio.priceSeen("0050", std::nullopt, false);
  EXPECT_EQ(portfolio.totals().priced, 1u);
  EXPECT_FALSE(portfolio.totals().delayed);
  EXPECT_FALSE(portfolio.valueOf("0050"));
  // A price that could not be fetched again stays, but no longer counts as live.
  portfolio.markDelayed("2330");
  EXPECT_TRUE(portfolio.totals().delayed);
  EXPECT_EQ(portfolio.totals().sum.unrealised, 28357 * kDollar);
}

TEST(PortfolioTest, CodesMatchWithoutRegardToCase) {
  HoldingsSettings settings;
  settings.holdings = {{"00631L", {{1000, 20 * kScale}}}};
  Portfolio portfolio(settings);
  portfolio.priceSeen("00631l", MarketPrice{21 * kScale, 20 * kScale}, false);
  ASSERT_TRUE(portfolio.valueOf("00631L"));
  EXPECT_EQ(portfolio.valueOf("00631L")->today, 1000 * kDollar);
  EXPECT_EQ(portfolio.codes(), std::vector<std::string>{"00631L"});
}

}  // namespace
}  // namespace twticker
