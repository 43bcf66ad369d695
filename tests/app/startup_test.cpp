// Start-up: the application title from the executable's name, the icon, and the first showing of
// the window.
#include "app/startup.h"

#include "ui/window_fixture.h"

namespace twticker::test {
namespace {

class Startup : public WindowTest {
 protected:
  void TearDown() override {
    QApplication::setApplicationName(QString());
    QApplication::setWindowIcon(QIcon());
    qApp->setQuitOnLastWindowClosed(false);
  }
};

TEST_F(Startup, TitleComesFromTheExecutablesName) {
  qApp->setQuitOnLastWindowClosed(true);
  prepareApplication(*qApp, m_guard, "/opt/Tick/TwTicker.Release.bin");
  EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Twticker"));
  EXPECT_EQ(m_guard.applicationTitleText(), QStringLiteral("Twticker"));
  // No display name: it would be appended to every caption.
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Twticker"));
  EXPECT_FALSE(qApp->quitOnLastWindowClosed());
  // MAINICON, in the sizes drawn for it.
  const QIcon icon = QApplication::windowIcon();
  EXPECT_EQ(icon.availableSizes(), QList<QSize>({{16, 16}, {32, 32}, {64, 64}}));
  EXPECT_FALSE(icon.pixmap(64, 64).isNull());
}

TEST_F(Startup, FirstShowingActivatesTheWindowOnceItIsOnScreen) {
  auto ticker = makeTicker(nullptr);
  stopPollers(*ticker);
  showFirst(ticker->window());
  EXPECT_TRUE(ticker->window().isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&ticker->window()));
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("queryButton"));
}

}  // namespace
}  // namespace twticker::test
