// The tray presence: the icon is there before the window shows, minimising hides the window only
// while a tray exists, a double click or the menu's Show brings it back, and the menu's Quit ends
// the program as Close does.
#include <QSystemTrayIcon>

#include "page_form/quote_state.h"
#include "platform/tray_icon.h"
#include "servers/fake_quote_server.h"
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

  QSystemTrayIcon& icon() { return window->trayIcon()->systemTrayIcon(); }

  std::unique_ptr<TestTickerWindow> window;
};

TEST_F(Tray, IconIsThereBeforeTheWindowShowsWithTheApplicationIconAndTheCaption) {
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(icon().isVisible());
  EXPECT_EQ(icon().icon().pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::red).rgb());
  EXPECT_EQ(icon().toolTip(), m_session.applicationTitleText() + QStringLiteral("\nTest"));
  ASSERT_NE(icon().contextMenu(), nullptr);
}

TEST_F(Tray, ToolTipFollowsTheIndexInTheCaption) {
  // "漲 12.34" as the index poller writes it, in Big5.
  window->caption().setText(QByteArray("\xBA\xA6 12.34"));
  EXPECT_EQ(icon().toolTip(), m_session.applicationTitleText() + QString::fromUtf8("\n漲 12.34"));
}

TEST_F(Tray, MenuShowBringsTheMinimisedWindowBack) {
  window->trayIcon()->setTrayAvailable([] { return true; });
  showThenMinimise();
  ASSERT_TRUE(window->isHidden());
  window->trayIcon()->showAction().trigger();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->pos(), QPoint(400, 688));
  EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

TEST_F(Tray, MenuQuitStopsEveryTimerAndEndsAsCloseDoes) {
  window = makeWindow(nullptr);  // timers armed as at start
  window->poller(5).timer.setInterval(1000);
  window->trayIcon()->quitAction().trigger();
  for (int n = 1; n <= kPollerCount; ++n) EXPECT_EQ(window->poller(n).timer.interval(), 0) << n;
  EXPECT_EQ(window->endRequests, 1);
  EXPECT_TRUE(m_errors.messages.empty());
}

TEST_F(Tray, MinimiseHidesTheWindowWhileATrayIsThere) {
  window->trayIcon()->setTrayAvailable([] { return true; });
  showThenMinimise();
  EXPECT_TRUE(window->isHidden());
}

TEST_F(Tray, WithoutATrayMinimiseWorksAsUsual) {
  window->trayIcon()->setTrayAvailable([] { return false; });
  showThenMinimise();
  EXPECT_FALSE(window->isHidden());
  EXPECT_TRUE(window->isMinimized());
}

TEST_F(Tray, OnlyADoubleClickRestoresAtTheFormerPlace) {
  window->trayIcon()->setTrayAvailable([] { return true; });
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

// The home page's market state follows the caption in the tray's tooltip.
class TrayMarket : public WindowTest {
 protected:
  std::string homeWith(const std::string& market) {
    std::string page = readFixture("home.html");
    page.insert(page.rfind("</body>"),
                std::string(kStateElementMarker) + " data-market=\"" + market + "\">x</p>\n");
    return page;
  }
  FakeQuoteServer server;
};

TEST_F(TrayMarket, TheToolTipSaysWhatTheMarketIsDoing) {
  auto window =
      makeWindow(("[Server]\nHost=127.0.0.1:" + std::to_string(server.port()) + "\n").c_str());
  stopPollers(*window);
  QSystemTrayIcon& icon = window->trayIcon()->systemTrayIcon();
  const QString title = m_session.applicationTitleText() + QString::fromUtf8("\n漲:   45.67");
  const std::pair<std::string, QString> cases[] = {
      {"open", title + QString::fromUtf8(" 交易中")},
      {"trial", title + QString::fromUtf8(" 試撮")},
      {"holiday", title + QString::fromUtf8("  休市 休市")},  // the caption says it too
      {"soon", title},
  };
  for (const auto& [market, tip] : cases) {
    server.route("/", Answer::response(200, homeWith(market)));
    emit window->poller(7).timer.timeout();
    EXPECT_EQ(icon.toolTip(), tip) << market;
  }
  server.route("/", Answer::response(200, readFixture("home.html")));
  emit window->poller(7).timer.timeout();
  EXPECT_EQ(icon.toolTip(), title);
  EXPECT_TRUE(m_errors.messages.empty());
}

}  // namespace
}  // namespace twticker::test
