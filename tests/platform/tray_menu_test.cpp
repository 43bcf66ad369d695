// The tray's menu and tooltip: "Show" brings a hidden window back, "Quit" asks for the end, and
// the tooltip follows the window's caption.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "platform/handler_guard.h"
#include "platform/tray_icon.h"

namespace twticker {
namespace {

class TrayMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    setApplicationTitle(QStringLiteral("Twticker"));
    window.setWindowTitle(QStringLiteral("Test"));
    window.move(400, 688);
    window.resize(442, 62);
    tray = std::make_unique<TrayIcon>(window, QIcon());
    tray->setTrayAvailable([] { return true; });
  }
  void TearDown() override {
    tray.reset();
    setApplicationTitle(QString());
  }

  QWidget window;
  std::unique_ptr<TrayIcon> tray;
};

TEST_F(TrayMenu, HoldsShowAndQuitInThatOrder) {
  QMenu* menu = tray->systemTrayIcon().contextMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Show"));
  EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Quit"));
  EXPECT_EQ(menu->actions()[0], &tray->showAction());
  EXPECT_EQ(menu->actions()[1], &tray->quitAction());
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
