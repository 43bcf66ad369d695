// The holdings in the settings form: rows from [Holdings], their checks, and set.ini written
// back code by code with its comments and untouched lines kept.
#include "core/holdings_form.h"

#include <gtest/gtest.h>

#include <string>

#include "core/profile.h"
#include "core/settings_form.h"

namespace twticker {
namespace {

const std::string kText =
    "; my shares\r\n"
    "[All]\r\n1=2330\r\n"
    "[Holdings]\r\n"
    "; TSMC, bought twice\r\n"
    "2330=1\xE5\xBC\xB5@600;500@620\r\n"
    "0050 = 150@145.2\r\n"
    "2317=abc@5\r\n"
    "FeeDiscount=0.28\r\n";

TEST(HoldingsFormTest, RowsAreTheLotsOfTheValidHoldings) {
  const SettingsForm form = formFromProfile(Profile::parse(kText));
  const std::vector<FormHolding> expected = {
      {"2330", "1", true, "600"}, {"2330", "500", false, "620"}, {"0050", "150", false, "145.2"}};
  EXPECT_EQ(form.holdings, expected);
  EXPECT_EQ(form.feeDiscount, "0.28");
  EXPECT_EQ(form.feePercent, "0.1425");  // the default, shown
}

TEST(HoldingsFormTest, AnUnchangedFormLeavesTheTextAsItWas) {
  const SettingsForm form = formFromProfile(Profile::parse(kText));
  EXPECT_EQ(applyForm(kText, form, form), kText);
}

TEST(HoldingsFormTest, ChangesAreWrittenCodeByCodeKeepingComments) {
  const SettingsForm before = formFromProfile(Profile::parse(kText));
  SettingsForm after = before;
  after.holdings.erase(after.holdings.begin() + 2);  // 0050 sold
  after.holdings.push_back({"2884", "30", false, "25"});
  after.holdings.push_back({"00878", "2", true, "21.5"});
  after.feeDiscount = "0.6";
  after.minFee = "";  // emptied: the default, no key
  const std::string written = applyForm(kText, before, after);
  EXPECT_EQ(written,
            "; my shares\r\n"
            "[All]\r\n1=2330\r\n"
            "[Holdings]\r\n"
            "; TSMC, bought twice\r\n"
            "2330=1\xE5\xBC\xB5@600;500@620\r\n"
            "2317=abc@5\r\n"
            "FeeDiscount=0.6\r\n"
            "2884=30@25\r\n"
            "00878=2\xE5\xBC\xB5@21.5\r\n");
  // Read back, it is the form that was saved (the emptied rate shows its default again).
  SettingsForm reread = after;
  reread.minFee = "20";
  EXPECT_EQ(formFromProfile(Profile::parse(written)), reread);
}

TEST(HoldingsFormTest, ASectionIsAddedOnlyForAHolding) {
  SettingsForm form = formFromProfile(Profile::parse(""));
  EXPECT_EQ(applyForm("", form, form), "");
  SettingsForm held = form;
  held.holdings.push_back({"2330", "2", true, "580"});
  EXPECT_EQ(applyForm("", form, held), "[Holdings]\n2330=2\xE5\xBC\xB5@580\n");
}

TEST(HoldingsFormTest, EachRowIsCheckedWithTheReason) {
  struct Case {
    FormHolding row;
    const char* problem;  // a part of it; null: fine
  };
  const Case cases[] = {
      {{"2330", "2", true, "580"}, nullptr},
      {{"2330", "150", false, "580.25"}, nullptr},
      {{"", "2", true, "580"}, "needs a code"},
      {{"23 30", "2", true, "580"}, "a code is 1 to 6 letters or digits"},
      {{"2330", "0", true, "580"}, "the shares: holds no shares"},
      {{"2330", "1.5", false, "580"}, "the shares: has no whole number of shares"},
      {{"2330", "2", true, "0"}, "the cost: has no cost that is a price"},
      {{"2330", "2", true, ""}, "the cost: has no cost that is a price"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> problem = holdingProblem(c.row);
    if (c.problem == nullptr) {
      EXPECT_FALSE(problem) << *problem;
    } else {
      ASSERT_TRUE(problem) << c.problem;
      EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
  }
  std::vector<FormHolding> lots(21, FormHolding{"2330", "1", false, "1"});
  EXPECT_EQ(holdingsProblem(lots), "Holding 2330: at most 20 lots");
  SettingsForm form = formFromProfile(Profile::parse(""));
  form.feePercent = "2";
  EXPECT_EQ(formProblem(form), "Fee %: FeePercent is no per cent from 0 to 1");
}

}  // namespace
}  // namespace twticker
