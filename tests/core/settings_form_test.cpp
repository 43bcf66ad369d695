// The settings window's form: read from set.ini, each field's checks, and the form written back
// into the file's text so that the reader reads the same settings (round trip).
#include "core/settings_form.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/alert_settings.h"
#include "core/profile.h"
#include "test_files.h"

namespace twticker {
namespace {

const std::string kUserFile =
    "; twticker settings, edited by hand\r\n"
    "[All]\r\n"
    "1=2330\r\n"
    "2=2002\r\n"
    "\r\n"
    "[Server]\r\n"
    "Host=127.0.0.1:8190\r\n"
    "Proxy=none ; unknown key\r\n"
    "[Alerts]\r\n"
    "2330=500,700\r\n"
    "9999=abc\r\n"
    "Move=3\r\n"
    "[Mine]\r\n"
    "Anything=kept\r\n";

TEST(SettingsForm, ShowsWhatTheReaderReads) {
  const SettingsForm form = formFromProfile(Profile::parse(kUserFile));
  EXPECT_EQ(form.codes, (std::array<std::string, 5>{"2330", "2002", "", "", ""}));
  EXPECT_EQ(form.host, "127.0.0.1:8190");
  EXPECT_FALSE(form.colours);
  // The malformed entry is no row: the form shows only what takes effect.
  EXPECT_EQ(form.bands, (std::vector<FormBand>{{"2330", "500", "700"}}));
  EXPECT_EQ(form.move, "3");
  EXPECT_FALSE(form.limitAlerts);
  EXPECT_FALSE(form.haltAlerts);
}

struct ProblemCase {
  const char* label;
  SettingsForm form;
  const char* problemStart;  // null: no problem
  friend void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.label; }
};

SettingsForm withCode(std::string code) {
  SettingsForm form;
  form.codes[2] = std::move(code);
  return form;
}
SettingsForm withHost(std::string host) {
  SettingsForm form;
  form.host = std::move(host);
  return form;
}
SettingsForm withBand(FormBand band) {
  SettingsForm form;
  form.bands.push_back(std::move(band));
  return form;
}
SettingsForm withMove(std::string move) {
  SettingsForm form;
  form.move = std::move(move);
  return form;
}

class FormProblemTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(FormProblemTest, RefusesBadInputByField) {
  const ProblemCase& c = GetParam();
  const auto problem = formProblem(c.form);
  if (c.problemStart == nullptr) {
    EXPECT_FALSE(problem) << *problem;
  } else {
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->starts_with(c.problemStart)) << *problem;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormProblemTest,
    ::testing::Values(
        ProblemCase{"all empty", {}, nullptr},
        ProblemCase{"code of digits", withCode("2330"), nullptr},
        ProblemCase{"code of six letters and digits", withCode("00631L"), nullptr},
        ProblemCase{"code of seven", withCode("1234567"), "Code 3: a code is 1 to 6"},
        ProblemCase{"code with a blank", withCode("23 30"), "Code 3:"},
        ProblemCase{"code in Big5", withCode("\xA5\x78"), "Code 3:"},
        ProblemCase{"host with port", withHost("quotes.example:8190"), nullptr},
        ProblemCase{"host with a path", withHost("quotes.example/x"), "Host:"},
        ProblemCase{"host with port 0", withHost("quotes.example:0"), "Host:"},
        ProblemCase{"host without a name", withHost(":8190"), "Host:"},
        ProblemCase{"band low and high", withBand({"2330", "500", "700.5"}), nullptr},
        ProblemCase{"band low only", withBand({"2330", "500", ""}), nullptr},
        ProblemCase{"band low equal to high", withBand({"2330", "500", "500"}),
                    "Alert 2330: the low must"},
        ProblemCase{"band low above high", withBand({"2330", "700", "500"}),
                    "Alert 2330: the low must"},
        ProblemCase{"band price not a number", withBand({"2330", "5x", ""}),
                    "Alert 2330: the low is no"},
        ProblemCase{"band neither side", withBand({"2330", "", ""}), "Alert 2330: give"},
        ProblemCase{"band without a code", withBand({"", "1", ""}), "Alert : the alert needs"},
        ProblemCase{"move", withMove("2.5"), nullptr},
        ProblemCase{"move zero", withMove("0"), "Move:"},
        ProblemCase{"move not a number", withMove("two"), "Move:"},
        ProblemCase{"move of 1000", withMove("1000"), "Move:"}));

TEST(SettingsForm, RefusesACodeListedTwiceInTheAlerts) {
  SettingsForm form;
  form.bands = {{"2330", "1", ""}, {"2330", "", "9"}};
  EXPECT_EQ(formProblem(form), "Alert 2330: listed twice");
}

// The file after a save, the settings the reader then reads, and what must still stand in it.
void expectReadsBack(const std::string& written, const SettingsForm& form) {
  EXPECT_EQ(formFromProfile(Profile::parse(written)), form) << test::printable(written);
}

TEST(SettingsForm, RoundTripKeepsEveryOtherLine) {
  const SettingsForm before = formFromProfile(Profile::parse(kUserFile));
  SettingsForm after = before;
  after.codes[2] = "2303";
  after.codes[0] = "";
  after.host = "quotes.example";
  after.colours = true;
  after.bands = {{"2330", "", "800"}, {"2454", "900", ""}};
  after.move = "";
  after.haltAlerts = true;
  const std::string written = applyForm(kUserFile, before, after);
  expectReadsBack(written, after);
  EXPECT_EQ(test::printable(written), test::printable("; twticker settings, edited by hand\r\n"
                                                      "[All]\r\n"
                                                      "1=\r\n"
                                                      "2=2002\r\n"
                                                      "3=2303\r\n"
                                                      "\r\n"
                                                      "[Server]\r\n"
                                                      "Host=quotes.example\r\n"
                                                      "Proxy=none ; unknown key\r\n"
                                                      "[Alerts]\r\n"
                                                      "2330=,800\r\n"
                                                      "9999=abc\r\n"
                                                      "2454=900,\r\n"
                                                      "Halt=1\r\n"
                                                      "[Mine]\r\n"
                                                      "Anything=kept\r\n"
                                                      "[Display]\r\n"
                                                      "Colors=1\r\n"));
}

TEST(SettingsForm, UnchangedFormLeavesTheTextAsItWas) {
  const SettingsForm form = formFromProfile(Profile::parse(kUserFile));
  EXPECT_EQ(applyForm(kUserFile, form, form), kUserFile);
}

TEST(SettingsForm, ErrorBoxesWrittenOnlyWhenTurnedOffOrBackOn) {
  const std::string plain = "[All]\n1=2330\n[Display]\nColors=1\n";
  const SettingsForm before = formFromProfile(Profile::parse(plain));
  EXPECT_TRUE(before.errorBoxes);
  SettingsForm after = before;
  after.errorBoxes = false;
  const std::string off = applyForm(plain, before, after);
  EXPECT_EQ(off, "[All]\n1=2330\n[Display]\nColors=1\nErrorBoxes=0\n");
  expectReadsBack(off, after);
  EXPECT_EQ(applyForm(off, after, before), "[All]\n1=2330\n[Display]\nColors=1\nErrorBoxes=1\n");
}

TEST(SettingsForm, AlertsSectionOnlyWhenAnAlertIsAskedFor) {
  const std::string plain = "[All]\n1=2330\n";
  const SettingsForm before = formFromProfile(Profile::parse(plain));
  SettingsForm after = before;
  after.codes[1] = "2002";
  EXPECT_FALSE(Profile::parse(applyForm(plain, before, after)).hasSection("Alerts"));
  after.limitAlerts = true;
  const std::string written = applyForm(plain, before, after);
  expectReadsBack(written, after);
  const AlertSettings alerts = readAlertSettings(Profile::parse(written)).settings;
  EXPECT_TRUE(alerts.enabled);
  EXPECT_TRUE(alerts.limitAlerts);
  EXPECT_FALSE(alerts.haltAlerts);
}

// A row removed in the window goes from set.ini; with every row removed and Move cleared, the
// section keeps none of them, so that the old alerts never come back.
TEST(SettingsForm, RemovedAlertsGoFromTheFile) {
  const std::string text = "[All]\n1=2330\n[Alerts]\n2330=500,700\n2002=,30\nMove=3\n";
  const SettingsForm before = formFromProfile(Profile::parse(text));
  ASSERT_EQ(before.bands.size(), 2u);
  SettingsForm oneLess = before;
  oneLess.bands.erase(oneLess.bands.begin());
  const std::string written = applyForm(text, before, oneLess);
  expectReadsBack(written, oneLess);
  EXPECT_EQ(written, "[All]\n1=2330\n[Alerts]\n2002=,30\nMove=3\n");
  SettingsForm none = before;
  none.bands.clear();
  none.move.clear();
  const std::string cleared = applyForm(text, before, none);
  expectReadsBack(cleared, none);
  EXPECT_EQ(cleared, "[All]\n1=2330\n[Alerts]\n");
}

TEST(SettingsForm, RefusesToWriteAFormWithAProblem) {
  SettingsForm after;
  after.codes[0] = "2330\n[Server]";
  EXPECT_THROW(applyForm("", SettingsForm{}, after), std::invalid_argument);
}

}  // namespace
}  // namespace twticker
