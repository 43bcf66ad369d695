// The tray's menu and tooltip: "Show" brings a hidden window back, "設定…" follows it, "Start at
// login" writes or removes the autostart entry, "Quit" asks for the end, and the tooltip follows
// the caption.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/autostart.h"

#include "platform/handler_guard.h"
#include "platform/tray_icon.h"
#include "support/temp_folder.h"

namespace twticker {
namespace {

class TrayMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    guard.setApplicationTitle(QStringLiteral("Twticker"));
    window.setWindowTitle(QStringLiteral("Test"));
    window.move(400, 688);
    window.resize(442, 62);
    tray = std::make_unique<TrayIcon>(guard, window, QIcon());
    tray->setTrayAvailable([] { return true; });
  }
  void TearDown() override { tray.reset(); }

  HandlerGuard guard;
  QWidget window;
  std::unique_ptr<TrayIcon> tray;
};

TEST_F(TrayMenu, HoldsShowSettingsAndQuitInThatOrder) {
  QMenu* menu = tray->systemTrayIcon().contextMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Show"));
  EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Settings…"));
  EXPECT_EQ(menu->actions()[2]->text(), QStringLiteral("Quit"));
  EXPECT_EQ(menu->actions()[0], &tray->showAction());
  EXPECT_EQ(menu->actions()[1], &tray->settingsAction());
  EXPECT_EQ(menu->actions()[2], &tray->quitAction());
}

TEST_F(TrayMenu, ShowBringsTheMinimisedWindowBackAtItsPlace) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.showMinimized();
  QCoreApplication::processEvents();
  ASSERT_TRUE(window.isHidden());
  tray->showAction().trigger();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.isMinimized());
  EXPECT_EQ(window.pos(), QPoint(400, 688));
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST_F(TrayMenu, QuitAsksForTheEndAndLeavesTheWindowToIt) {
  QSignalSpy quit(tray.get(), &TrayIcon::quitRequested);
  tray->quitAction().trigger();
  EXPECT_EQ(quit.count(), 1);
  tray->showAction().trigger();
  EXPECT_EQ(quit.count(), 1);
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(TrayMenu, StartAtLoginWritesAndRemovesTheAutostartEntry) {
  const test::TempFolder folder;
  const std::filesystem::path entry = folder.path() / "autostart/twticker.desktop";
  tray->offerStartAtLogin(entry.string(), "/usr/bin/twticker");
  QMenu* menu = tray->systemTrayIcon().contextMenu();
  // Between the settings and Quit.
  ASSERT_EQ(menu->actions().size(), 4);
  EXPECT_EQ(menu->actions()[1], &tray->settingsAction());
  QAction* item = menu->actions()[2];
  ASSERT_EQ(item, tray->startAtLoginAction());
  EXPECT_EQ(item->text(), QStringLiteral("Start at login"));
  EXPECT_TRUE(item->isCheckable());
  EXPECT_FALSE(item->isChecked());

  item->trigger();
  EXPECT_TRUE(item->isChecked());
  EXPECT_EQ(fileText(entry), autostartEntryText("/usr/bin/twticker"));
  item->trigger();
  EXPECT_FALSE(item->isChecked());
  EXPECT_FALSE(std::filesystem::exists(entry));
}

TEST_F(TrayMenu, StartAtLoginIsCheckedWhenTheEntryIsAlreadyThere) {
  const test::TempFolder folder;
  const std::filesystem::path entry = folder.path() / "twticker.desktop";
  writeAutostartEntry(entry.string(), autostartEntryText("/opt/bin/twticker"));
  tray->offerStartAtLogin(entry.string(), "/usr/bin/twticker");
  EXPECT_TRUE(tray->startAtLoginAction()->isChecked());
}

TEST_F(TrayMenu, StartAtLoginThatCannotBeWrittenIsReportedAndStaysUnchecked) {
  const test::TempFolder folder;
  std::ofstream(folder.path() / "autostart") << "a file where the folder should be";
  std::vector<std::string> reports;
  guard.setErrorReporter(
      [&](const QString&, const std::string& message) { reports.push_back(message); });
  tray->offerStartAtLogin((folder.path() / "autostart/twticker.desktop").string(),
                          "/usr/bin/twticker");
  tray->startAtLoginAction()->trigger();
  QCoreApplication::processEvents();
  guard.setErrorReporter({});
  EXPECT_FALSE(tray->startAtLoginAction()->isChecked());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("autostart"), std::string::npos) << reports[0];
}

TEST_F(TrayMenu, ToolTipIsTheTitleAndTheCurrentCaption) {
  EXPECT_EQ(tray->systemTrayIcon().toolTip(), QStringLiteral("Twticker\nTest"));
  window.setWindowTitle(QString::fromUtf8("漲 12.34"));
  EXPECT_EQ(tray->systemTrayIcon().toolTip(), QString::fromUtf8("Twticker\n漲 12.34"));
  // Hidden in the tray, the caption still reaches the tooltip.
  window.hide();
  window.setWindowTitle(QString::fromUtf8("跌 3.00"));
  EXPECT_EQ(tray->systemTrayIcon().toolTip(), QString::fromUtf8("Twticker\n跌 3.00"));
}

}  // namespace
}  // namespace twticker
