// The settings window: its fields from the form and back, each refused field saying why with OK
// disabled, names looked up as codes are typed, labels and accessible names, the tab order, and
// Enter saving, Esc cancelling, a failed save keeping the window open with the reason.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QTableWidget>
#include <optional>
#include <string>

#include "servers/fake_quote_server.h"
#include "ui/holdings_table.h"
#include "ui/settings_window.h"
#include "window_fixture.h"

namespace twticker::test {
namespace {

class SettingsWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    server.route("/q/q?s=2330", Answer::response(200, readFixture("quote_2330.html")));
    server.route("/q/q?s=2002", Answer::response(200, readFixture("quote_2002.html")));
    form.codes = {"2330", "", "", "", ""};
    form.host = "127.0.0.1:" + std::to_string(server.port());
    form.bands = {{"2330", "500", "700"}};
    form.move = "3";
  }
  void open(std::optional<bool> startAtLogin = std::nullopt) {
    window = std::make_unique<SettingsWindow>(
        m_guard, form, startAtLogin, [this](const SettingsForm& saved, std::optional<bool> on) {
          saves.emplace_back(saved, on);
          return saveProblem;
        });
    window->setLookupDelay(0);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
  }

  FakeQuoteServer server;
  SettingsForm form;
  std::optional<std::string> saveProblem;
  std::vector<std::pair<SettingsForm, std::optional<bool>>> saves;
  std::unique_ptr<SettingsWindow> window;
};

TEST_F(SettingsWindowTest, ShowsTheFormAndGivesItBack) {
  form.colours = true;
  form.haltAlerts = true;
  open(true);
  EXPECT_EQ(window->codeField(1)->text(), QStringLiteral("2330"));
  EXPECT_EQ(window->alertTable()->rowCount(), 1);
  EXPECT_TRUE(window->startAtLoginBox()->isChecked());
  EXPECT_EQ(window->form(), form);
  EXPECT_TRUE(window->okButton()->isEnabled());
}

TEST_F(SettingsWindowTest, NamesAppearAsCodesAreTyped) {
  open();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->nameLabel(1)->text() == u"台積電"; }, 3000))
      << window->nameLabel(1)->text().toStdString();
  type(window->codeField(3), QStringLiteral("2002"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->nameLabel(3)->text() == u"中鋼"; }, 3000))
      << window->nameLabel(3)->text().toStdString();
  // A fetch that fails (the server resets the connection): the failure in words.
  server.setDefault(Answer().reset());
  type(window->codeField(4), QStringLiteral("9999"));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return window->nameLabel(4)->text().startsWith(u"offline"); }, 3000))
      << window->nameLabel(4)->text().toStdString();
}

struct Refusal {
  const char* label;
  void (*enter)(SettingsWindow& window);
  QLabel* (*why)(const SettingsWindow& window);
};

TEST_F(SettingsWindowTest, ARefusedFieldSaysWhyAndDisablesOk) {
  const Refusal refusals[] = {
      {"code of seven", [](SettingsWindow& w) { w.codeField(2)->setText("1234567"); },
       [](const SettingsWindow& w) { return w.nameLabel(2); }},
      {"code with a blank", [](SettingsWindow& w) { w.codeField(5)->setText("23 0"); },
       [](const SettingsWindow& w) { return w.nameLabel(5); }},
      {"host with a path", [](SettingsWindow& w) { w.hostField()->setText("a.example/x"); },
       [](const SettingsWindow& w) { return w.hostProblem(); }},
      {"move not a number", [](SettingsWindow& w) { w.moveField()->setText("two"); },
       [](const SettingsWindow& w) { return w.moveProblem(); }},
      {"low not below high", [](SettingsWindow& w) { w.alertTable()->item(0, 1)->setText("700"); },
       [](const SettingsWindow& w) { return w.alertProblem(); }},
      {"price not a number", [](SettingsWindow& w) { w.alertTable()->item(0, 2)->setText("7x"); },
       [](const SettingsWindow& w) { return w.alertProblem(); }},
  };
  for (const Refusal& refusal : refusals) {
    open();
    refusal.enter(*window);
    EXPECT_FALSE(window->okButton()->isEnabled()) << refusal.label;
    EXPECT_FALSE(refusal.why(*window)->text().isEmpty()) << refusal.label;
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(saves.empty()) << refusal.label;
  }
}

TEST_F(SettingsWindowTest, EnterSavesAndEscCancels) {
  open();
  type(window->codeField(3), QStringLiteral("2002"));
  QTest::keyClick(window->codeField(3), Qt::Key_Escape);
  EXPECT_TRUE(saves.empty());
  EXPECT_FALSE(window->isVisible());
  open();
  type(window->codeField(3), QStringLiteral("2002"));
  QTest::keyClick(window->codeField(3), Qt::Key_Return);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].first.codes[2], "2002");
  EXPECT_FALSE(window->isVisible());
}

TEST_F(SettingsWindowTest, TheErrorBoxesSwitchShowsAndGivesBackItsSetting) {
  form.errorBoxes = false;
  open();
  QCheckBox* boxes = window->errorBoxesBox();
  EXPECT_FALSE(boxes->isChecked());
  EXPECT_EQ(boxes->accessibleName(), QStringLiteral("Show an error box for each failed fetch"));
  QTest::mouseClick(boxes, Qt::LeftButton);
  EXPECT_TRUE(window->form().errorBoxes);
  QTest::mouseClick(window->okButton(), Qt::LeftButton);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_TRUE(saves[0].first.errorBoxes);
}

TEST_F(SettingsWindowTest, AFailedSaveKeepsTheWindowOpenWithTheReason) {
  saveProblem = "/home/mei/.config/twticker/set.ini: Read-only file system";
  open();
  QTest::mouseClick(window->okButton(), Qt::LeftButton);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->saveProblem()->text().contains(QStringLiteral("Read-only file system")));
}

TEST_F(SettingsWindowTest, EveryFieldHasANameAndTabFollowsTheForm) {
  open(false);
  QList<QWidget*> order;
  for (int line = 1; line <= 5; ++line) order << window->codeField(line);
  order << window->hostField() << window->coloursBox() << window->errorBoxesBox()
        << window->alertTable();
  const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
  // Add and remove alert, add and remove holding, OK, Cancel, in that order.
  ASSERT_EQ(buttons.size(), 6);
  order << buttons[0] << buttons[1] << window->moveField() << window->limitBox()
        << window->haltBox() << window->holdingsTable()->table() << buttons[2] << buttons[3];
  for (auto rate : {&SettingsForm::feePercent, &SettingsForm::feeDiscount, &SettingsForm::minFee,
                    &SettingsForm::taxPercent, &SettingsForm::etfTaxPercent}) {
    order << window->textFieldOf(rate);
  }
  order << window->startAtLoginBox() << buttons[4] << buttons[5];
  EXPECT_EQ(buttons[4], window->okButton());
  for (QWidget* each : order) {
    const bool named =
        !each->accessibleName().isEmpty() || !each->property("text").toString().isEmpty();
    EXPECT_TRUE(named) << each->metaObject()->className();
  }
  window->codeField(1)->setFocus();
  for (qsizetype i = 1; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
  }
}

TEST_F(SettingsWindowTest, AnEmptyCodeIsALineLeftEmptyOnPurpose) {
  const QString note = QStringLiteral("(empty: no stock on this line)");
  open();
  EXPECT_EQ(window->nameLabel(2)->text(), note);
  EXPECT_EQ(window->codeField(2)->accessibleDescription(), note);
  EXPECT_TRUE(window->okButton()->isEnabled());
  type(window->codeField(2), QStringLiteral("2002"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->nameLabel(2)->text() == u"中鋼"; }, 3000));
  window->codeField(2)->selectAll();
  QTest::keyClick(window->codeField(2), Qt::Key_Backspace);
  EXPECT_EQ(window->nameLabel(2)->text(), note);
  QTest::qWait(50);  // a lookup would have started by now (its delay is 0)
  for (const std::string& request : server.requests()) {
    EXPECT_EQ(request.find("?s= "), std::string::npos) << "an empty code looked up: " << request;
  }
  QTest::mouseClick(window->okButton(), Qt::LeftButton);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].first.codes[1], "");
}

// Whether the whole of `row` is in sight in the table's viewport.
bool rowInSight(const QTableWidget& table, int row) {
  const QRect viewport = table.viewport()->rect();
  for (int column = 0; column < table.columnCount(); ++column) {
    if (!viewport.contains(table.visualItemRect(table.item(row, column)))) return false;
  }
  return true;
}

TEST_F(SettingsWindowTest, TheAlertTableShowsFiveRowsAndAddAlertTakesToTheNewOne) {
  form.bands = {{"2330", "500", "700"},
                {"2317", "100", ""},
                {"2454", "", "1300"},
                {"2303", "40", "60"},
                {"0050", "150", "200"}};
  open();
  for (int row = 0; row < 5; ++row) EXPECT_TRUE(rowInSight(*window->alertTable(), row)) << row;
  // Past five rows the table scrolls; the row just added is brought into sight and takes the
  // keys.
  for (int i = 0; i < 3; ++i) {
    QPushButton* add = window->findChildren<QPushButton*>().at(0);
    ASSERT_EQ(add->text(), QStringLiteral("Add alert"));
    QTest::mouseClick(add, Qt::LeftButton);
  }
  QTableWidget* table = window->alertTable();
  ASSERT_EQ(table->rowCount(), 8);
  EXPECT_EQ(table->currentRow(), 7);
  EXPECT_EQ(table->currentColumn(), 0);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_TRUE(table->isAncestorOf(QApplication::focusWidget()));  // the code cell's editor
  EXPECT_TRUE(rowInSight(*table, 7));
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2412"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // The cell takes what its editor holds once the event loop has run.
  EXPECT_TRUE(QTest::qWaitFor([&] { return table->item(7, 0)->text() == u"2412"; }, 1000));
  EXPECT_TRUE(saves.empty()) << "Enter in the cell saved the form";
}

}  // namespace
}  // namespace twticker::test
