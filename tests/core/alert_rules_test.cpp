// When a line notifies: the day's move against the previous close, and the crossing rules
// (first seen beyond, crossing in, staying beyond, back inside, crossing again).
#include "core/alert_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace twticker {
namespace {

constexpr Decimal d(double value) {
  return static_cast<Decimal>(value * kDecimalScale + (value < 0 ? -0.5 : 0.5));
}

struct MoveCase {
  const char* label;
  double price;
  double change;   // signed
  double percent;  // Move=
  bool reaches;
  std::int64_t tenths;  // the move as the text shows it
  friend void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.label; }
};

class DayMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(DayMoveTest, AgainstThePreviousClose) {
  const MoveCase& c = GetParam();
  const std::optional<DayMove> move = dayMove({d(c.price), d(c.change)});
  ASSERT_TRUE(move);
  EXPECT_EQ(move->previousClose, d(c.price - c.change));
  EXPECT_EQ(moveReaches(*move, d(c.percent)), c.reaches);
  EXPECT_EQ(moveTenthsOfPercent(*move), c.tenths);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, DayMoveTest,
    ::testing::Values(
        // 1052 after a rise of 52 closed at 1000 yesterday: 5.2 %, not 52/1052 = 4.9 %.
        MoveCase{"RiseAgainstPreviousClose", 1052, 52, 5, true, 52},
        MoveCase{"FallAgainstPreviousClose", 950, -50, 5, true, 50},
        // 95 after a fall of 5 closed at 100: exactly 5 % reaches Move=5.
        MoveCase{"ExactlyAtTheThreshold", 95, -5, 5, true, 50},
        MoveCase{"JustShort", 104.9, 4.9, 5, false, 49},
        MoveCase{"DecimalThreshold", 52.3, 1.3, 2.5, true, 25},
        MoveCase{"DecimalThresholdShort", 52.3, 1.2, 2.5, false, 23},
        MoveCase{"RoundsHalfUp", 100.05, 0.05, 0.05, true, 1},
        MoveCase{"Flat", 52.3, 0, 0.0001, false, 0}));

TEST(DayMoveTest, NeedsPriceSignedChangeAndAPreviousCloseAboveZero) {
  EXPECT_FALSE(dayMove({std::nullopt, d(5)}));
  EXPECT_FALSE(dayMove({d(100), std::nullopt}));
  EXPECT_FALSE(dayMove({d(5), d(5)}));  // a rise of all of the price
  EXPECT_FALSE(dayMove({d(5), d(6)}));
}

// One observation of a line and the alerts expected from it.
struct Step {
  std::optional<double> price;
  std::optional<double> change;
  std::vector<AlertKind> expected;
};

struct SequenceCase {
  const char* label;
  std::vector<Step> steps;
  friend void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.label; }
};

// 2330=1000,1100 and Move=5 for every line.
AlertSettings watchedSettings() {
  AlertSettings settings;
  settings.enabled = true;
  settings.bands["2330"] = PriceBand{d(1000), d(1100)};
  settings.movePercent = d(5);
  return settings;
}

class CrossingTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(CrossingTest, NotifiesOncePerCrossing) {
  AlertWatch watch(watchedSettings());
  int n = 0;
  for (const Step& step : GetParam().steps) {
    QuoteNumbers numbers;
    if (step.price) numbers.price = d(*step.price);
    if (step.change) numbers.change = d(*step.change);
    std::vector<AlertKind> kinds;
    for (const Alert& alert : watch.observe("2330", numbers)) kinds.push_back(alert.kind);
    EXPECT_EQ(kinds, step.expected) << "observation " << ++n;
  }
}

using K = AlertKind;
INSTANTIATE_TEST_SUITE_P(
    Sequences, CrossingTest,
    ::testing::Values(
        SequenceCase{"FirstSeenBeyond", {{1100, 0, {K::AtOrAbove}}, {1150, 0, {}}}},
        SequenceCase{"FirstSeenBeyondBelow", {{1000, 0, {K::AtOrBelow}}}},
        SequenceCase{"InsideStaysQuiet", {{1050, 0, {}}, {1099, 0, {}}, {1001, 0, {}}}},
        SequenceCase{"CrossingInStayingBackInsideCrossingAgain",
                     {{1050, 0, {}},
                      {1100, 0, {K::AtOrAbove}},
                      {1110, 0, {}},
                      {1100, 0, {}},
                      {1099, 0, {}},
                      {1105, 0, {K::AtOrAbove}}}},
        SequenceCase{
            "FromOneSideToTheOther",
            {{1100, 0, {K::AtOrAbove}}, {990, 0, {K::AtOrBelow}}, {1100, 0, {K::AtOrAbove}}}},
        // An unreadable line is no sign of being back inside.
        SequenceCase{"UnreadableLineChangesNothing",
                     {{1100, 0, {K::AtOrAbove}}, {{}, {}, {}}, {1100, 0, {}}}},
        SequenceCase{"MoveUpOnceThenDown",
                     {{1060, 55, {K::UpToday}},
                      {1070, 65, {}},
                      {1040, 35, {}},
                      {1060, 55, {K::UpToday}},
                      {940, -60, {K::AtOrBelow, K::DownToday}}}},
        // Without a sign the move is not known: it neither notifies nor counts as back inside.
        SequenceCase{"UnsignedChangeKeepsTheMove",
                     {{1060, 55, {K::UpToday}}, {1060, {}, {}}, {1060, 55, {}}}},
        SequenceCase{"PriceAndMoveAtOnce", {{1160, 60, {K::AtOrAbove, K::UpToday}}}}));

TEST(AlertWatchTest, MoveWatchesEveryCodeAndBandsOnlyTheirOwn) {
  AlertWatch watch(watchedSettings());
  EXPECT_EQ(watch.observe("2002", {d(1100), d(0)}), std::vector<Alert>{});
  EXPECT_EQ(watch.observe("2002", {d(31.5), d(1.5)}),
            (std::vector<Alert>{{AlertKind::UpToday, "2002", 50}}));
}

TEST(AlertWatchTest, CodesAreKeptApartAndMatchedWithoutCase) {
  AlertSettings settings;
  settings.enabled = true;
  settings.bands[alertCodeKey("00632R")] = PriceBand{{}, d(20)};
  settings.bands["2330"] = PriceBand{{}, d(20)};
  AlertWatch watch(settings);
  EXPECT_EQ(watch.observe("00632r", {d(20), {}}).size(), 1u);
  EXPECT_EQ(watch.observe("00632R", {d(21), {}}).size(), 0u);  // the same code, still beyond
  EXPECT_EQ(watch.observe("2330", {d(21), {}}).size(), 1u);
  EXPECT_EQ(watch.observe("", {d(21), {}}).size(), 0u);
}

TEST(AlertWatchTest, OnlyStockCodesNotify) {
  AlertWatch watch(watchedSettings());
  const QuoteNumbers up{d(110), d(10)};
  EXPECT_EQ(watch.observe("2002", up).size(), 1u);
  // A code typed into the query field may hold anything; markup or blanks never reach a text.
  EXPECT_TRUE(watch.observe("<b>1</b>", up).empty());
  EXPECT_TRUE(watch.observe("23 30", up).empty());
  EXPECT_TRUE(watch.observe("\xA5\x78", up).empty());
  EXPECT_TRUE(watch.observe(std::string(kMaxAlertCodeBytes + 1, '1'), up).empty());
}

TEST(AlertWatchTest, OffWithoutTheSection) {
  AlertSettings settings = watchedSettings();
  settings.enabled = false;
  AlertWatch watch(settings);
  EXPECT_TRUE(watch.observe("2330", {d(1200), d(100)}).empty());
}

TEST(AlertWatchTest, ForgetsTheCodeSeenLongestAgoPastItsBound) {
  AlertSettings settings;
  settings.enabled = true;
  settings.movePercent = d(1);
  AlertWatch watch(settings);
  const QuoteNumbers up{d(110), d(10)};
  ASSERT_EQ(watch.observe("first", up).size(), 1u);
  for (std::size_t i = 0; i < kMaxWatchedCodes - 1; ++i) {
    ASSERT_EQ(watch.observe(std::string("c").append(std::to_string(i)), up).size(), 1u);
  }
  EXPECT_TRUE(watch.observe("first", up).empty());     // still remembered, seen most lately now
  ASSERT_EQ(watch.observe("onemore", up).size(), 1u);  // "c0" goes
  EXPECT_TRUE(watch.observe("first", up).empty());
  EXPECT_EQ(watch.observe("c0", up).size(), 1u);
}

}  // namespace
}  // namespace twticker

namespace twticker {
namespace {

// The states a page gives one line, in order, with Limit and Halt switched as given, and what
// each notifies.
struct StateStep {
  QuoteState state;
  std::vector<AlertKind> expected;
};

std::vector<std::vector<AlertKind>> stateAlerts(bool limit, bool halt,
                                                const std::vector<QuoteState>& states) {
  AlertSettings settings;
  settings.enabled = true;
  settings.limitAlerts = limit;
  settings.haltAlerts = halt;
  AlertWatch watch(settings);
  std::vector<std::vector<AlertKind>> heard;
  for (QuoteState state : states) {
    std::vector<AlertKind> kinds;
    for (const Alert& alert : watch.observeState("2330", state)) {
      EXPECT_EQ(alert.code, "2330");
      kinds.push_back(alert.kind);
    }
    heard.push_back(kinds);
  }
  return heard;
}

using S = QuoteState;
using K = AlertKind;

TEST(AlertStateTest, LimitNotifiesOnReachingAndOnLeavingOnce) {
  EXPECT_EQ(stateAlerts(true, false,
                        {S::Normal, S::LimitUp, S::LimitUp, S::Stale, S::LimitUp, S::Normal,
                         S::Normal, S::LimitDown, S::LimitUp, S::Halted}),
            (std::vector<std::vector<K>>{{},
                                         {K::AtLimitUp},
                                         {},
                                         {},  // stale: the last quote again, nothing new
                                         {},
                                         {K::OffLimit},
                                         {},
                                         {K::AtLimitDown},
                                         {K::OffLimit, K::AtLimitUp},
                                         {K::OffLimit}}));
}

TEST(AlertStateTest, HaltNotifiesOnTheHaltAndOnTradingAgain) {
  EXPECT_EQ(stateAlerts(false, true, {S::Halted, S::Halted, S::Stale, S::Normal, S::LimitUp}),
            (std::vector<std::vector<K>>{{K::Halted}, {}, {}, {K::TradingAgain}, {}}));
}

TEST(AlertStateTest, NothingWithoutTheSwitches) {
  EXPECT_EQ(stateAlerts(false, false, {S::LimitUp, S::Halted, S::Normal}),
            (std::vector<std::vector<K>>{{}, {}, {}}));
}

}  // namespace
}  // namespace twticker
