// The day's limits of an entry, used only when they can be the exchange's, and the prices they
// bound: each field refused on its own, the entry kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mis_entry_fixture.h"
#include "relay/mis_answer.h"

namespace twticker::relay {
namespace {

// Limits the exchange cannot have set are ignored, the entry kept with its price and no limits;
// a trade price outside usable ones is refused on its own. The entry's limits are 950 and 1160
// around 1055 (ten percent up rounds down to 1160 at a tick of 5, down rounds up to 950).
struct LimitsCase {
  const char* label;
  std::string entry;
  bool limitsKept;
  std::optional<Cents> lastTrade;
  std::vector<std::string> ignored;
};

void PrintTo(const LimitsCase& c, std::ostream* os) { *os << c.label; }

class MisEntryLimits : public testing::TestWithParam<LimitsCase> {};

TEST_P(MisEntryLimits, KeptOnlyWhenTheyCanBeTheExchangesAndTheEntryStays) {
  const LimitsCase& c = GetParam();
  const MisAnswer answer = parseMisAnswer(answerWith(c.entry));
  ASSERT_EQ(answer.error, "");
  ASSERT_EQ(answer.quotes.size(), 1u) << (answer.dropped.empty() ? "" : answer.dropped[0].why);
  const MisQuote& q = answer.quotes[0];
  EXPECT_EQ(q.limitUp.has_value(), c.limitsKept);
  EXPECT_EQ(q.limitDown.has_value(), c.limitsKept);
  EXPECT_EQ(q.lastTrade, c.lastTrade);
  EXPECT_EQ(q.stateFields.ignored, c.ignored);
}

std::string withLimits(const std::string& up, const std::string& down,
                       const std::string& entry = kStock) {
  return replaced(replaced(entry, R"("u":"1160.0000")", R"("u":")" + up + "\""),
                  R"("w":"950.0000")", R"("w":")" + down + "\"");
}

INSTANTIATE_TEST_SUITE_P(
    Limits, MisEntryLimits,
    testing::Values(
        LimitsCase{"the_exchange_s", kStock, true, 106500, {}},
        // An ex-dividend day: the reference 1000 below yesterday's 1055.
        LimitsCase{
            "around_a_reference_below_y", withLimits("1100.0000", "900.0000"), true, 106500, {}},
        // A fund's tick is 0.05 from 50 on: 206.00 and 168.60 around 187.30.
        LimitsCase{"a_fund_s_on_its_own_grid",
                   replaced(replaced(replaced(withLimits("206.0000", "168.6000"), R"("c":"2330")",
                                              R"("c":"0050")"),
                                     "1065.0000", "187.6000"),
                            "1060.0000_1055.0000_", "187.5500_187.5000_"),
                   true,
                   18760,
                   {}},
        LimitsCase{"a_stock_s_off_its_grid",
                   replaced(withLimits("206.0000", "168.6000"), "1065.0000", "187.6000"),
                   false,
                   18760,
                   {"u", "w"}},
        // Measured: 1000 and 950 around 1055 made a fall to 1000 read 漲停.
        LimitsCase{"limit_up_below_the_reference",
                   withLimits("1000.0000", "950.0000"),
                   false,
                   106500,
                   {"u", "w"}},
        // Measured: a limit down of 1060 made a rise to 1060 read 跌停.
        LimitsCase{"limit_down_above_the_reference",
                   withLimits("1160.0000", "1060.0000"),
                   false,
                   106500,
                   {"u", "w"}},
        // Measured: limits at the reference made an unchanged price read 漲停.
        LimitsCase{"limits_at_the_reference",
                   withLimits("1055.0000", "1055.0000"),
                   false,
                   106500,
                   {"u", "w"}},
        LimitsCase{
            "limits_crossed", withLimits("950.0000", "1160.0000"), false, 106500, {"u", "w"}},
        LimitsCase{
            "limit_up_a_tick_wide", withLimits("1165.0000", "950.0000"), false, 106500, {"u", "w"}},
        LimitsCase{"limit_down_a_tick_wide",
                   withLimits("1160.0000", "949.0000"),
                   false,
                   106500,
                   {"u", "w"}},
        LimitsCase{"limit_up_off_the_grid",
                   withLimits("1166.0000", "950.0000"),
                   false,
                   106500,
                   {"u", "w"}},
        LimitsCase{"no_limits", withLimits("-", "-"), false, 106500, {}},
        LimitsCase{"one_limit", withLimits("-", "950.0000"), false, 106500, {"w"}},
        // Limits that would let any price through, about a reference of a billion.
        LimitsCase{
            "far_from_any_reference", withLimits("999999999", "0.01"), false, 106500, {"u", "w"}},
        LimitsCase{"trade_a_tick_over_the_limit_up",
                   replaced(kStock, "1065.0000", "1165.0000"),
                   true,
                   std::nullopt,
                   {"z"}},
        LimitsCase{"trade_a_tick_under_the_limit_down",
                   replaced(kStock, "1065.0000", "949.0000"),
                   true,
                   std::nullopt,
                   {"z"}},
        LimitsCase{"trade_overflowing_the_cell",
                   replaced(kStock, "1065.0000", "999999999.99"),
                   true,
                   std::nullopt,
                   {"z"}},
        // Without usable limits: ten times the reference either way at most.
        LimitsCase{"no_limits_trade_ten_times_the_reference",
                   replaced(withLimits("-", "-"), "1065.0000", "10550.0000"),
                   false,
                   1055000,
                   {}},
        LimitsCase{"no_limits_trade_past_ten_times_the_reference",
                   replaced(withLimits("-", "-"), "1065.0000", "10555.0000"),
                   false,
                   std::nullopt,
                   {"z"}}),
    [](const testing::TestParamInfo<LimitsCase>& info) { return std::string(info.param.label); });

// The day's limits are 950 and 1160 here, the tick 1 below 1000 and 5 from 1000 on: a best bid or
// ask at a limit is kept, one a tick past it is no quote of this day.
TEST(MisEntryKept, ABestBidOrAskPastTheLimitsIsLeftOut) {
  struct Case {
    const char* price;
    bool kept;
  };
  for (const Case& c : {Case{"1160.0000", true}, Case{"1165.0000", false}, Case{"950.0000", true},
                        Case{"949.0000", false}}) {
    const std::string list = std::string(c.price) + "_";
    const MisAnswer bid = parseMisAnswer(
        answerWith(replaced(kStock, R"("b":"1060.0000_1055.0000_")", R"("b":")" + list + "\"")));
    const MisAnswer ask =
        parseMisAnswer(answerWith(replaced(kStock, R"("a":"-")", R"("a":")" + list + "\"")));
    ASSERT_EQ(bid.quotes.size(), 1u) << c.price;
    ASSERT_EQ(ask.quotes.size(), 1u) << c.price;
    EXPECT_EQ(bid.quotes[0].figures.bid.has_value(), c.kept) << "bid " << c.price;
    EXPECT_EQ(ask.quotes[0].figures.ask.has_value(), c.kept) << "ask " << c.price;
  }
}

}  // namespace
}  // namespace twticker::relay
