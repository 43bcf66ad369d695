// The [Alerts] section: good entries, empty sides, Move, malformed entries and their messages.
#include "core/alert_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "test_files.h"

namespace twticker {
namespace {

constexpr Decimal kScale = kDecimalScale;

struct EntryCase {
  const char* label;
  std::string line;  // one line under [Alerts]
  // The band read for code "2330" (none: no band for it), and Move.
  std::optional<PriceBand> band;
  std::optional<Decimal> move;
  bool reported;  // one message on stderr
  friend void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.label; }
};

class AlertEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(AlertEntryTest, ReadsOrReports) {
  const EntryCase& c = GetParam();
  const AlertSettingsRead read = readAlertSettings(Profile::parse("[Alerts]\n" + c.line + "\n"));
  EXPECT_TRUE(read.settings.enabled);
  const auto band = read.settings.bands.find("2330");
  if (c.band) {
    ASSERT_NE(band, read.settings.bands.end());
    EXPECT_EQ(band->second, *c.band);
  } else {
    EXPECT_EQ(band, read.settings.bands.end());
  }
  EXPECT_EQ(read.settings.movePercent, c.move);
  EXPECT_EQ(read.messages.size(), c.reported ? 1u : 0u);
  for (const std::string& message : read.messages) {
    EXPECT_TRUE(message.starts_with("set.ini [Alerts]: ")) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, AlertEntryTest,
    ::testing::Values(
        EntryCase{"Both", "2330=1000,1100", PriceBand{1000 * kScale, 1100 * kScale}, {}, false},
        EntryCase{"LowOnly", "2330=980.5,", PriceBand{9805000, {}}, {}, false},
        EntryCase{"HighOnly", "2330=,1100", PriceBand{{}, 1100 * kScale}, {}, false},
        EntryCase{
            "Blanks", "2330 = 1000 , 1100 ", PriceBand{1000 * kScale, 1100 * kScale}, {}, false},
        EntryCase{
            "EqualSides", "2330=1000,1000", PriceBand{1000 * kScale, 1000 * kScale}, {}, false},
        EntryCase{"Move", "Move=5", {}, 5 * kScale, false},
        EntryCase{"MoveWithDecimals", "move=2.5", {}, 25000, false},
        EntryCase{"BothSidesEmpty", "2330=,", {}, {}, true},
        EntryCase{"NoComma", "2330=1100", {}, {}, true},
        EntryCase{"TwoCommas", "2330=1,2,3", {}, {}, true},
        EntryCase{"Word", "2330=low,high", {}, {}, true},
        EntryCase{"Negative", "2330=-5,", {}, {}, true},
        EntryCase{"LowAboveHigh", "2330=1100,1000", {}, {}, true},
        EntryCase{"TooManyDecimals", "2330=,1100.12345", {}, {}, true},
        EntryCase{"NotACode", "23 30=1,2", {}, {}, true},
        EntryCase{"MoveZero", "Move=0", {}, {}, true},
        EntryCase{"MovePercentSign", "Move=5%", {}, {}, true},
        EntryCase{"MoveEmpty", "Move=", {}, {}, true}));

TEST(AlertSettingsTest, DayGainIsASignedPerCent) {
  struct Case {
    const char* line;
    std::optional<Decimal> percent;
  };
  const Case cases[] = {
      {"DayGain=-3", -3 * kScale}, {"daygain=+2.5", 25000}, {"DayGain=3", 3 * kScale},
      {"DayGain=0", {}},           {"DayGain=-0", {}},      {"DayGain=100", {}},
      {"DayGain=--3", {}},         {"DayGain=3%", {}},      {"DayGain=", {}},
  };
  for (const Case& c : cases) {
    const AlertSettingsRead read =
        readAlertSettings(Profile::parse(std::string("[Alerts]\n") + c.line + "\n"));
    EXPECT_EQ(read.settings.dayGainPercent, c.percent) << c.line;
    EXPECT_EQ(read.messages.size(), c.percent ? 0u : 1u) << c.line;
  }
}

TEST(AlertSettingsTest, LimitAndHaltAreSwitchesOfOneAndZero) {
  struct Case {
    const char* lines;
    bool limit, halt;
    std::size_t messages;
  };
  const Case cases[] = {
      {"", false, false, 0},
      {"Limit=1\nHalt=1\n", true, true, 0},
      {"limit = 1\nHALT=0\n", true, false, 0},
      {"Limit=yes\nHalt=2\n", false, false, 2},
      {"Limit=\n", false, false, 1},
      {"Limit=1\nLimit=0\n", true, false, 0},  // the first entry wins, as for codes
  };
  for (const Case& c : cases) {
    const AlertSettingsRead read =
        readAlertSettings(Profile::parse(std::string("[Alerts]\n") + c.lines));
    EXPECT_EQ(read.settings.limitAlerts, c.limit) << c.lines;
    EXPECT_EQ(read.settings.haltAlerts, c.halt) << c.lines;
    EXPECT_EQ(read.messages.size(), c.messages) << c.lines;
    EXPECT_TRUE(read.settings.bands.empty()) << "no stock code is named Limit or Halt";
  }
}

TEST(AlertSettingsTest, OffWithoutTheSection) {
  const AlertSettingsRead read = readAlertSettings(Profile::parse("[All]\n1=2330\n"));
  EXPECT_FALSE(read.settings.enabled);
  EXPECT_TRUE(read.messages.empty());
  // The header alone turns the alerts on, with nothing to watch yet.
  EXPECT_TRUE(readAlertSettings(Profile::parse("[alerts]\n")).settings.enabled);
}

TEST(AlertSettingsTest, CodesMatchWithoutCaseAndTheFirstEntryWins) {
  const AlertSettingsRead read =
      readAlertSettings(Profile::parse("[Alerts]\n00632R=,20\n00632r=,30\nMove=1\nMOVE=2\n"));
  ASSERT_EQ(read.settings.bands.size(), 1u);
  EXPECT_EQ(read.settings.bands.at(alertCodeKey("00632R")), (PriceBand{{}, 20 * kScale}));
  EXPECT_EQ(read.settings.movePercent, 1 * kScale);
  EXPECT_TRUE(read.messages.empty());
}

TEST(AlertSettingsTest, MessagesQuoteTheEntryHarmlesslyAndStopAtTheirBound) {
  std::string text = "[Alerts]\n";
  // Neither an escape sequence nor DEL may reach the terminal as such.
  text += "2330=\x1b[31m\x7f,\n";
  for (std::size_t i = 0; i < kMaxAlertMessages + 5; ++i)
    text += "bad" + std::to_string(i) + "=x\n";
  const AlertSettingsRead read = readAlertSettings(Profile::parse(text));
  ASSERT_EQ(read.messages.size(), kMaxAlertMessages + 1);
  EXPECT_NE(read.messages.front().find("\"2330=?[31m?,\""), std::string::npos)
      << read.messages.front();
  EXPECT_NE(read.messages.back().find("6 more"), std::string::npos) << read.messages.back();
}

TEST(AlertSettingsTest, CodesStopAtTheirBound) {
  std::string text = "[Alerts]\n";
  for (std::size_t i = 0; i < kMaxAlertCodes + 1; ++i) text += std::to_string(1000 + i) + "=1,\n";
  const AlertSettingsRead read = readAlertSettings(Profile::parse(text));
  EXPECT_EQ(read.settings.bands.size(), kMaxAlertCodes);
  EXPECT_EQ(read.messages.size(), 1u);
}

}  // namespace
}  // namespace twticker
