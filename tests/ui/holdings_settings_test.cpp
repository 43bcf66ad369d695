// The settings window's holdings: the table of lots with 張/股 and the names looked up, the
// rates with their defaults shown, each row checked and the form given back as shown.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <optional>
#include <string>

#include "core/settings_form.h"
#include "servers/fake_quote_server.h"
#include "ui/holdings_table.h"
#include "ui/settings_window.h"
#include "window_fixture.h"

namespace twticker::test {
namespace {

class HoldingsSettingsTest : public WindowTest {
 protected:
  void SetUp() override {
    server.route("/q/q?s=2330", Answer::response(200, readFixture("quote_2330.html")));
    server.route("/q/q?s=2002", Answer::response(200, readFixture("quote_2002.html")));
    form = formFromProfile(Profile::parse(""));
    form.host = "127.0.0.1:" + std::to_string(server.port());
    form.holdings = {{"2330", "2", true, "580"}, {"2002", "150", false, "30.5"}};
    form.feeDiscount = "0.6";
  }
  void open() {
    window = std::make_unique<SettingsWindow>(
        m_guard, form, std::nullopt, [this](const SettingsForm& saved, std::optional<bool>) {
          saves.push_back(saved);
          return std::optional<std::string>();
        });
    window->setLookupDelay(0);
    window->show();
  }
  QTableWidget& table() const { return *window->holdingsTable()->table(); }
  QComboBox& unit(int row) const {
    return *qobject_cast<QComboBox*>(table().cellWidget(row, HoldingsTable::kUnit));
  }

  FakeQuoteServer server;
  SettingsForm form;
  std::vector<SettingsForm> saves;
  std::unique_ptr<SettingsWindow> window;
};

TEST_F(HoldingsSettingsTest, ShowsTheLotsAndTheRatesAndGivesThemBack) {
  open();
  ASSERT_EQ(table().rowCount(), 2);
  EXPECT_EQ(table().item(0, HoldingsTable::kShares)->text(), QStringLiteral("2"));
  EXPECT_EQ(unit(0).currentText(), QStringLiteral("張"));
  EXPECT_EQ(unit(1).currentText(), QStringLiteral("股"));
  EXPECT_EQ(table().item(1, HoldingsTable::kCost)->text(), QStringLiteral("30.5"));
  EXPECT_EQ(window->textFieldOf(&SettingsForm::feePercent)->text(), QStringLiteral("0.1425"));
  EXPECT_EQ(window->textFieldOf(&SettingsForm::feeDiscount)->text(), QStringLiteral("0.6"));
  EXPECT_EQ(window->textFieldOf(&SettingsForm::minFee)->text(), QStringLiteral("20"));
  EXPECT_EQ(window->form(), form);
  // The names of the codes, looked up on the host.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return table().item(1, HoldingsTable::kName)->text() == u"中鋼"; }, 3000));
  EXPECT_EQ(table().item(0, HoldingsTable::kName)->text(), QStringLiteral("台積電"));
}

TEST_F(HoldingsSettingsTest, ARefusedRowOrRateSaysWhyAndDisablesOk) {
  open();
  table().item(0, HoldingsTable::kShares)->setText(QStringLiteral("1.5"));
  EXPECT_FALSE(window->okButton()->isEnabled());
  EXPECT_EQ(
      window->holdingsTable()->problem()->text(),
      QStringLiteral("Holding 2330: the shares: has no whole number of shares (N, N張 or N股)"));
  EXPECT_EQ(table().accessibleDescription(), window->holdingsTable()->problem()->text());
  table().item(0, HoldingsTable::kShares)->setText(QStringLiteral("1500"));
  EXPECT_TRUE(window->okButton()->isEnabled());  // 1500 張 is fine
  unit(0).setCurrentIndex(1);                    // ... and 1500 股 too
  EXPECT_EQ(window->form().holdings[0], (FormHolding{"2330", "1500", false, "580"}));
  window->textFieldOf(&SettingsForm::feeDiscount)->setText(QStringLiteral("6"));
  EXPECT_FALSE(window->okButton()->isEnabled());
  window->textFieldOf(&SettingsForm::feeDiscount)->setText(QStringLiteral("0.28"));
  ASSERT_TRUE(window->okButton()->isEnabled());
  emit window->okButton()->clicked();
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].feeDiscount, "0.28");
  EXPECT_EQ(saves[0].holdings.size(), 2u);
}

TEST_F(HoldingsSettingsTest, RowsAreAddedAndRemoved) {
  open();
  emit window->holdingsTable()->addButton()->clicked();
  ASSERT_EQ(table().rowCount(), 3);
  EXPECT_TRUE(window->okButton()->isEnabled());  // an empty row is no row
  table().item(2, HoldingsTable::kCode)->setText(QStringLiteral("0050"));
  EXPECT_FALSE(window->okButton()->isEnabled());  // a code without shares or cost
  table().setCurrentCell(2, HoldingsTable::kCode);
  emit window->holdingsTable()->removeButton()->clicked();
  EXPECT_EQ(table().rowCount(), 2);
  EXPECT_TRUE(window->okButton()->isEnabled());
}

}  // namespace
}  // namespace twticker::test
