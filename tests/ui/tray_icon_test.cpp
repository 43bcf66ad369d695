// The tray presence: the icon is there before the window shows, minimising hides the window only
// while a tray exists, and only a double click brings it back.
#include <QSystemTrayIcon>

#include "form_fixture.h"
#include "platform/tray_icon.h"

namespace twticker::test {
namespace {

class Tray : public FormTest {
 protected:
  void SetUp() override {
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(picture));
    form = makeForm(nullptr);
    stopPollers(*form);
  }
  void TearDown() override { QApplication::setWindowIcon(QIcon()); }

  void showThenMinimise() {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->showMinimized();
    // The hiding waits until the state change has been handled.
    QCoreApplication::processEvents();
  }

  QSystemTrayIcon& icon() { return form->TrayIcon1->systemTrayIcon(); }

  std::unique_ptr<TestForm1> form;
};

TEST_F(Tray, IconIsThereBeforeTheWindowShowsWithTheApplicationIconOnly) {
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(icon().isVisible());
  EXPECT_EQ(icon().icon().pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::red).rgb());
  EXPECT_TRUE(icon().toolTip().isEmpty());
  EXPECT_EQ(icon().contextMenu(), nullptr);
}

TEST_F(Tray, MinimiseHidesTheWindowWhileATrayIsThere) {
  form->TrayIcon1->setTrayAvailable([] { return true; });
  showThenMinimise();
  EXPECT_TRUE(form->isHidden());
}

TEST_F(Tray, WithoutATrayMinimiseWorksAsUsual) {
  form->TrayIcon1->setTrayAvailable([] { return false; });
  showThenMinimise();
  EXPECT_FALSE(form->isHidden());
  EXPECT_TRUE(form->isMinimized());
}

TEST_F(Tray, OnlyADoubleClickRestoresAtTheFormerPlace) {
  form->TrayIcon1->setTrayAvailable([] { return true; });
  showThenMinimise();
  ASSERT_TRUE(form->isHidden());
  for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context,
                      QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown}) {
    emit icon().activated(reason);
    EXPECT_TRUE(form->isHidden()) << reason;
  }
  emit icon().activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->isMinimized());
  EXPECT_EQ(form->pos(), QPoint(400, 688));
  EXPECT_EQ(form->size(), QSize(442, 62));
  EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

TEST_F(Tray, ADoubleClickOnScreenOnlyBringsTheWindowToTheFront) {
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  emit icon().activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->pos(), QPoint(400, 688));
  EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

TEST_F(Tray, TheIconGoesWithTheWindow) {
  QPointer<QSystemTrayIcon> watched(&icon());
  form.reset();
  EXPECT_TRUE(watched.isNull());
}

}  // namespace
}  // namespace twticker::test
