// quote-sim's exchange rules and price walk: ticks per band, daily limits, a repeatable walk.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>

#include "quote-sim/market.h"

namespace twticker::sim {
namespace {

struct TickCase {
  Cents price;
  Kind kind;
  Cents tick;
};

void PrintTo(const TickCase& c, std::ostream* os) {
  *os << c.price << (c.kind == Kind::Etf ? " etf" : " stock");
}

class TickBands : public testing::TestWithParam<TickCase> {};

TEST_P(TickBands, TickOfTheBand) {
  EXPECT_EQ(tickFor(GetParam().price, GetParam().kind), GetParam().tick) << GetParam().price;
}

INSTANTIATE_TEST_SUITE_P(
    QuoteSim, TickBands,
    testing::Values(TickCase{1, Kind::Stock, 1}, TickCase{999, Kind::Stock, 1},
                    TickCase{1000, Kind::Stock, 5}, TickCase{4995, Kind::Stock, 5},
                    TickCase{5000, Kind::Stock, 10}, TickCase{9990, Kind::Stock, 10},
                    TickCase{10000, Kind::Stock, 50}, TickCase{49950, Kind::Stock, 50},
                    TickCase{50000, Kind::Stock, 100}, TickCase{99900, Kind::Stock, 100},
                    TickCase{100000, Kind::Stock, 500}, TickCase{255000, Kind::Stock, 500},
                    TickCase{4999, Kind::Etf, 1}, TickCase{5000, Kind::Etf, 5},
                    TickCase{18735, Kind::Etf, 5}));

struct StepCase {
  Cents price;
  Kind kind;
  Cents up;
  Cents down;
};

void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.price << (c.kind == Kind::Etf ? " etf" : " stock");
}

class TickSteps : public testing::TestWithParam<StepCase> {};

// A step across a band boundary takes the tick of the band it lands in.
TEST_P(TickSteps, OneTickEachWay) {
  const StepCase& c = GetParam();
  EXPECT_EQ(tickUp(c.price, c.kind), c.up);
  EXPECT_EQ(tickDown(c.price, c.kind), c.down);
}

INSTANTIATE_TEST_SUITE_P(QuoteSim, TickSteps,
                         testing::Values(StepCase{999, Kind::Stock, 1000, 998},
                                         StepCase{1000, Kind::Stock, 1005, 999},
                                         StepCase{10000, Kind::Stock, 10050, 9990},
                                         StepCase{100000, Kind::Stock, 100500, 99900},
                                         StepCase{50000, Kind::Stock, 50100, 49950},
                                         StepCase{5000, Kind::Etf, 5005, 4999},
                                         StepCase{1, Kind::Stock, 2, 1}));

struct LimitCase {
  const char* label;
  Cents reference;
  Kind kind;
  Cents up;
  Cents down;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.label; }

class DailyLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(DailyLimits, TenPercentRoundedIntoTheRange) {
  const LimitCase& c = GetParam();
  EXPECT_EQ(limitUp(c.reference, c.kind), c.up);
  EXPECT_EQ(limitDown(c.reference, c.kind), c.down);
}

INSTANTIATE_TEST_SUITE_P(
    QuoteSim, DailyLimits,
    testing::Values(LimitCase{"tsmc_1040", 104000, Kind::Stock, 114000, 93600},
                    LimitCase{"below_ten_into_next_band", 985, Kind::Stock, 1080, 887},
                    LimitCase{"exact_tenth", 5000, Kind::Stock, 5500, 4500},
                    LimitCase{"etf_187_35", 18735, Kind::Etf, 20605, 16865},
                    LimitCase{"down_limit_across_100", 11050, Kind::Stock, 12150, 9950}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.label); });

TEST(QuoteSimWalk, StaysOnTheGridAndWithinTheLimits) {
  Market market(20240315);
  std::map<std::string_view, std::set<Cents>> seen;
  for (int step = 0; step < 4000; ++step) {
    market.step();
    for (const SimulatedStock& s : market.stocks()) {
      const Listing& l = *s.listing;
      ASSERT_TRUE(isOnTick(s.price, l.kind)) << l.code << " " << s.price << " at step " << step;
      ASSERT_LE(s.price * 10, l.reference * 11) << l.code << " at step " << step;
      ASSERT_GE(s.price * 10, l.reference * 9) << l.code << " at step " << step;
      ASSERT_LE(s.low, s.price);
      ASSERT_GE(s.high, s.price);
      seen[l.code].insert(s.price);
    }
  }
  for (const auto& [code, prices] : seen) EXPECT_GE(prices.size(), 10u) << code << " hardly moved";
}

TEST(QuoteSimWalk, MovesStopAtTheDailyLimits) {
  const Listing tsmc{"2330", "台積電", 104000};
  EXPECT_EQ(movedPrice(104000, tsmc, 1), 104500);
  EXPECT_EQ(movedPrice(104000, tsmc, -2), 103000);
  EXPECT_EQ(movedPrice(104000, tsmc, 0), 104000);
  EXPECT_EQ(movedPrice(113500, tsmc, 2), 114000);
  EXPECT_EQ(movedPrice(114000, tsmc, 1), 114000);
  EXPECT_EQ(movedPrice(93700, tsmc, -2), 93600);
  EXPECT_EQ(movedPrice(93600, tsmc, -1), 93600);
  const Listing shinKong{"2888", "新光金", 985};
  EXPECT_EQ(movedPrice(999, shinKong, 2), 1005);  // 10.00, then a tick of the band of 0.05
  EXPECT_EQ(movedPrice(1080, shinKong, 1), 1080);
}

TEST(QuoteSimWalk, SameSeedSameWalkOtherSeedOtherWalk) {
  Market a(42);
  Market b(42);
  Market c(43);
  a.step(300);
  b.step(300);
  c.step(300);
  bool differs = false;
  for (std::size_t i = 0; i < a.stocks().size(); ++i) {
    EXPECT_EQ(a.stocks()[i].price, b.stocks()[i].price) << a.stocks()[i].listing->code;
    differs = differs || a.stocks()[i].price != c.stocks()[i].price;
  }
  for (std::size_t i = 0; i < a.indices().size(); ++i) {
    EXPECT_EQ(a.indices()[i].value, b.indices()[i].value);
  }
  EXPECT_TRUE(differs);
}

TEST(QuoteSimWalk, FindsListedCodesOnly) {
  const Market market(1);
  ASSERT_NE(market.find("2330"), nullptr);
  EXPECT_EQ(market.find("2330")->listing->code, "2330");
  for (const char* code : {"", "233", "23300", "2330 ", "9999"}) {
    EXPECT_EQ(market.find(code), nullptr) << "\"" << code << "\"";
  }
}

TEST(QuoteSimWalk, IndexRisesAndFalls) {
  Market market(99);
  std::set<Direction> directions;
  for (int step = 0; step < 3000; ++step) {
    market.step();
    const SimulatedIndex& taiex = market.indices()[0];
    directions.insert(directionOf(taiex.value, taiex.listing->reference));
  }
  EXPECT_TRUE(directions.count(Direction::Up));
  EXPECT_TRUE(directions.count(Direction::Down));
}

}  // namespace
}  // namespace twticker::sim
