// The settings window's alert rows and labels: a row added and left blank is no alert, and every
// label that shows a looked-up name, a fetch's reason or a field's message is plain text.
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <optional>
#include <string>
#include <vector>

#include "ui/settings_window.h"
#include "window_fixture.h"

namespace twticker::test {
namespace {

class SettingsWindowRows : public WindowTest {
 protected:
  void SetUp() override {
    form.codes = {"2330", "", "", "", ""};
    form.host = "127.0.0.1:9";
    form.bands = {{"2330", "500", "700"}};
    window = std::make_unique<SettingsWindow>(
        m_guard, form, std::nullopt, [this](const SettingsForm& saved, std::optional<bool>) {
          saves.push_back(saved);
          return std::optional<std::string>();
        });
    window->setLookupDelay(0);
    window->show();
  }
  QPushButton* button(const QString& text) const {
    for (QPushButton* each : window->findChildren<QPushButton*>()) {
      if (each->text() == text) return each;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
  }

  SettingsForm form;
  std::vector<SettingsForm> saves;
  std::unique_ptr<SettingsWindow> window;
};

TEST_F(SettingsWindowRows, ARowAddedAndLeftBlankIsNoAlert) {
  QPushButton* add = button(QStringLiteral("Add alert"));
  ASSERT_NE(add, nullptr);
  QTest::mouseClick(add, Qt::LeftButton);
  ASSERT_EQ(window->alertTable()->rowCount(), 2);
  EXPECT_EQ(window->form().bands, form.bands);
  EXPECT_TRUE(window->okButton()->isEnabled());
  EXPECT_TRUE(window->alertProblem()->text().isEmpty())
      << window->alertProblem()->text().toStdString();
  QTest::mouseClick(window->okButton(), Qt::LeftButton);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].bands, form.bands);
}

TEST_F(SettingsWindowRows, NamesReasonsAndMessagesArePlainText) {
  std::vector<QLabel*> labels{window->hostProblem(), window->alertProblem(), window->moveProblem(),
                              window->saveProblem()};
  for (int line = 1; line <= 5; ++line) labels.push_back(window->nameLabel(line));
  for (QLabel* label : labels) {
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->accessibleName().toStdString();
  }
}

}  // namespace
}  // namespace twticker::test
