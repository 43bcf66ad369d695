// The tray presence: the icon is there before the window shows, minimising hides the window only
// while a tray exists, and only a double click brings it back.
#include <QSystemTrayIcon>

#include "platform/tray_icon.h"
#include "window_fixture.h"

namespace twticker::test {
namespace {

class Tray : public WindowTest {
 protected:
  void SetUp() override {
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(picture));
    window = makeWindow(nullptr);
    stopPollers(*window);
  }
  void TearDown() override { QApplication::setWindowIcon(QIcon()); }

  void showThenMinimise() {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->showMinimized();
    // The hiding waits until the state change has been handled.
    QCoreApplication::processEvents();
  }

  QSystemTrayIcon& icon() { return window->trayIcon->systemTrayIcon(); }

  std::unique_ptr<TestTickerWindow> window;
};

TEST_F(Tray, IconIsThereBeforeTheWindowShowsWithTheApplicationIconOnly) {
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(icon().isVisible());
  EXPECT_EQ(icon().icon().pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::red).rgb());
  EXPECT_TRUE(icon().toolTip().isEmpty());
  EXPECT_EQ(icon().contextMenu(), nullptr);
}

TEST_F(Tray, MinimiseHidesTheWindowWhileATrayIsThere) {
  window->trayIcon->setTrayAvailable([] { return true; });
  showThenMinimise();
  EXPECT_TRUE(window->isHidden());
}

TEST_F(Tray, WithoutATrayMinimiseWorksAsUsual) {
  window->trayIcon->setTrayAvailable([] { return false; });
  showThenMinimise();
  EXPECT_FALSE(window->isHidden());
  EXPECT_TRUE(window->isMinimized());
}

TEST_F(Tray, OnlyADoubleClickRestoresAtTheFormerPlace) {
  window->trayIcon->setTrayAvailable([] { return true; });
  showThenMinimise();
  ASSERT_TRUE(window->isHidden());
  for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context,
                      QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown}) {
    emit icon().activated(reason);
    EXPECT_TRUE(window->isHidden()) << reason;
  }
  emit icon().activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
  EXPECT_EQ(window->pos(), QPoint(400, 688));
  EXPECT_EQ(window->size(), QSize(442, 62));
  EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

TEST_F(Tray, ADoubleClickOnScreenOnlyBringsTheWindowToTheFront) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  emit icon().activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->pos(), QPoint(400, 688));
  EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

}  // namespace
}  // namespace twticker::test
