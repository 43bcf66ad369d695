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
    ticker = makeTicker(nullptr);
    stopPollers(*ticker);
  }
  void TearDown() override { QApplication::setWindowIcon(QIcon()); }

  void showThenMinimise() {
    ticker->window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ticker->window()));
    ticker->window().showMinimized();
    // The hiding waits until the state change has been handled.
    QCoreApplication::processEvents();
  }

  QSystemTrayIcon& icon() { return ticker->trayIcon()->systemTrayIcon(); }

  std::unique_ptr<TestTicker> ticker;
};

TEST_F(Tray, IconIsThereBeforeTheWindowShowsWithTheApplicationIconAndTheCaption) {
  EXPECT_FALSE(ticker->window().isVisible());
  EXPECT_TRUE(icon().isVisible());
  EXPECT_EQ(icon().icon().pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::red).rgb());
  EXPECT_EQ(icon().toolTip(), m_guard.applicationTitleText() + QStringLiteral("\nTest"));
  ASSERT_NE(icon().contextMenu(), nullptr);
}

TEST_F(Tray, ToolTipFollowsTheIndexInTheCaption) {
  // "漲 12.34" as the index poller writes it, in Big5.
  ticker->window().caption().setText(QByteArray("\xBA\xA6 12.34"));
  EXPECT_EQ(icon().toolTip(), m_guard.applicationTitleText() + QString::fromUtf8("\n漲 12.34"));
}

TEST_F(Tray, MenuShowBringsTheMinimisedWindowBack) {
  ticker->trayIcon()->setTrayAvailable([] { return true; });
  showThenMinimise();
  ASSERT_TRUE(ticker->window().isHidden());
  ticker->trayIcon()->showAction().trigger();
  EXPECT_TRUE(ticker->window().isVisible());
  EXPECT_EQ(ticker->window().pos(), QPoint(400, 688));
  EXPECT_TRUE(QTest::qWaitForWindowActive(&ticker->window()));
}

TEST_F(Tray, MenuQuitStopsEveryTimerAndEndsAsCloseDoes) {
  ticker = makeTicker(nullptr);  // timers armed as at start
  ticker->poller(5).timer.setInterval(1000);
  ticker->trayIcon()->quitAction().trigger();
  for (int n = 1; n <= kPollerCount; ++n) EXPECT_EQ(ticker->poller(n).timer.interval(), 0) << n;
  EXPECT_EQ(ticker->endRequests, 1);
  EXPECT_TRUE(m_errors.messages.empty());
}

TEST_F(Tray, MinimiseHidesTheWindowWhileATrayIsThere) {
  ticker->trayIcon()->setTrayAvailable([] { return true; });
  showThenMinimise();
  EXPECT_TRUE(ticker->window().isHidden());
}

TEST_F(Tray, WithoutATrayMinimiseWorksAsUsual) {
  ticker->trayIcon()->setTrayAvailable([] { return false; });
  showThenMinimise();
  EXPECT_FALSE(ticker->window().isHidden());
  EXPECT_TRUE(ticker->window().isMinimized());
}

TEST_F(Tray, OnlyADoubleClickRestoresAtTheFormerPlace) {
  ticker->trayIcon()->setTrayAvailable([] { return true; });
  showThenMinimise();
  ASSERT_TRUE(ticker->window().isHidden());
  for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context,
                      QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown}) {
    emit icon().activated(reason);
    EXPECT_TRUE(ticker->window().isHidden()) << reason;
  }
  emit icon().activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(ticker->window().isVisible());
  EXPECT_FALSE(ticker->window().isMinimized());
  EXPECT_EQ(ticker->window().pos(), QPoint(400, 688));
  EXPECT_EQ(ticker->window().size(), QSize(442, 62));
  EXPECT_TRUE(QTest::qWaitForWindowActive(&ticker->window()));
}

TEST_F(Tray, ADoubleClickOnScreenOnlyBringsTheWindowToTheFront) {
  ticker->window().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ticker->window()));
  emit icon().activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(ticker->window().isVisible());
  EXPECT_EQ(ticker->window().pos(), QPoint(400, 688));
  EXPECT_TRUE(QTest::qWaitForWindowActive(&ticker->window()));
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
  auto ticker =
      makeTicker(("[Server]\nHost=127.0.0.1:" + std::to_string(server.port()) + "\n").c_str());
  stopPollers(*ticker);
  QSystemTrayIcon& icon = ticker->trayIcon()->systemTrayIcon();
  const QString title = m_guard.applicationTitleText() + QString::fromUtf8("\n漲:   45.67");
  const std::pair<std::string, QString> cases[] = {
      {"open", title + QString::fromUtf8(" trading")},
      {"trial", title + QString::fromUtf8(" trial")},
      {"pre-open", title + QString::fromUtf8(" before the open")},  // a day that has not traded yet
      {"holiday", title + QString::fromUtf8("  休市 holiday")},     // the caption says it too
      {"soon", title},
  };
  for (const auto& [market, tip] : cases) {
    server.route("/", Answer::response(200, homeWith(market)));
    emit ticker->poller(7).timer.timeout();
    EXPECT_EQ(icon.toolTip(), tip) << market;
  }
  server.route("/", Answer::response(200, readFixture("home.html")));
  emit ticker->poller(7).timer.timeout();
  EXPECT_EQ(icon.toolTip(), title);
  EXPECT_TRUE(m_errors.messages.empty());
}

}  // namespace
}  // namespace twticker::test
