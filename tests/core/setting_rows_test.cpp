// The table of set.ini's settings: each key declared once, and every row read back as it is
// written, so that a new row cannot be written by the form and lost by the reader.
#include "core/setting_rows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/profile.h"
#include "core/settings_form.h"

namespace twticker {
namespace {

TEST(SettingRows, EachKeyIsDeclaredOnce) {
  std::set<std::string> keys;
  for (const SettingRow& row : settingRows()) {
    const std::string key = lowerAscii(row.section) + "/" + lowerAscii(row.key);
    EXPECT_TRUE(keys.insert(key).second) << key;
    EXPECT_NE(row.label, nullptr) << key;
    EXPECT_NE(row.help, nullptr) << key;
  }
}

// A value of the row that differs from its default and that the form's checks accept.
void setSample(SettingsForm& form, const SettingRow& row) {
  switch (row.kind) {
    case SettingKind::Code:
      textField(form, row) = "23" + std::to_string(row.line);
      break;
    case SettingKind::Host:
      textField(form, row) = "quote.example.com:8190";
      break;
    case SettingKind::Percent:
      textField(form, row) = "2.5";
      break;
    case SettingKind::Switch:
      form.*row.on = row.fallback != "1";
      break;
    case SettingKind::Bands:
      form.bands.push_back({"2330", "500", ""});
      break;
    case SettingKind::Rate:
      textField(form, row) = row.key == kMinFeeKey ? "5" : "0.05";
      break;
    case SettingKind::Holdings:
      form.holdings.push_back({"2330", "2", true, "580"});
      form.holdings.push_back({"0050", "150", false, "145.2"});
      break;
  }
}

TEST(SettingRows, EveryRowIsReadAsWritten) {
  // The form of an empty file: the defaults of the rows that have one.
  const SettingsForm empty = formFromProfile(Profile::parse(""));
  for (const SettingRow& row : settingRows()) {
    SettingsForm form = empty;
    setSample(form, row);
    ASSERT_TRUE(asksFor(form, row)) << row.section << "/" << row.key;
    const std::string text = applyForm("", empty, form);
    EXPECT_NE(text.find(std::string(row.section)), std::string::npos) << text;
    EXPECT_EQ(formFromProfile(Profile::parse(text)), form) << text;
  }
}

TEST(SettingRows, TheRowsOfAFieldAreFound) {
  EXPECT_EQ(settingRow(&SettingsForm::host).key, "Host");
  EXPECT_EQ(settingRow(&SettingsForm::colours).key, "Colors");
  EXPECT_EQ(codeRow(5).key, "5");
  EXPECT_EQ(bandsRow().section, "Alerts");
  EXPECT_EQ(holdingsRow().section, "Holdings");
}

// The rates' defaults are declared in their rows; the broker's arithmetic starts from the same.
TEST(SettingRows, TheRatesRowsGiveTheBrokersDefaults) {
  EXPECT_EQ(readHoldings(Profile::parse("")).settings.rates, BrokerRates{});
  const SettingsForm empty = formFromProfile(Profile::parse(""));
  EXPECT_EQ(empty.feePercent, "0.1425");
  EXPECT_EQ(empty.feeDiscount, "1");
  EXPECT_EQ(empty.minFee, "20");
  EXPECT_EQ(empty.taxPercent, "0.3");
  EXPECT_EQ(empty.etfTaxPercent, "0.1");
}

}  // namespace
}  // namespace twticker
