// Holdings in the window: a held line's tooltip and accessible description say the holding, the
// tray the totals over every holding (one on no line fetched on its own, never into an error
// box), a delayed price is named, and DayGain notifies once.
#include <QSystemTrayIcon>
#include <string>

#include "page_form/quote_state.h"
#include "platform/tray_icon.h"
#include "servers/fake_quote_server.h"
#include "ui/quote_line.h"
#include "window_fixture.h"

namespace twticker::test {
namespace {

// 2330 shows 595.0 △15.00 (yesterday 580), 2002 shows 29.8 ▽0.50 (yesterday 30.3).
//   2330, 2張 at 580: cost 1,160,000 + fee 1,653 = 1,161,653; value 1,190,000, net
//     1,190,000 − fee 1,695 − tax 3,570 = 1,184,735; unrealised +23,082 (1.9870 %);
//     today 2,000 × 15 = +30,000
//   2002, 1000 shares at 30: cost 30,000 + 42 = 30,042; value 29,800, net 29,800 − 42 − 89
//     = 29,669; unrealised −373 (−1.2416 %); today 1,000 × −0.5 = −500
//   totals: today +29,500 of yesterday's 1,190,300 (2.4784 %); unrealised +22,709 of the cost
//     1,191,695 (1.9056 %)
const QString kTsmcHolding = QStringLiteral(
    "held 2 lots, cost 1,161,653, value 1,190,000, today +30,000, unrealised +23,082 (+1.99 %)");
const QString kTotals =
    QStringLiteral("holdings: today +29,500 (+2.48 %), unrealised +22,709 (+1.91 %)");

class HoldingsWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    server.route("/q/q?s=2330", Answer::response(200, readFixture("quote_2330.html")));
    server.route("/q/q?s=2002", Answer::response(200, readFixture("quote_2002.html")));
  }
  void TearDown() override {
    if (ticker) {
      stopPollers(*ticker);
      ticker->holdingsFetcher().stop();
    }
  }

  void open(const std::string& more, const std::string& lines = "1=2330\n") {
    const std::string ini = "[All]\n" + lines +
                            "[Server]\nHost=127.0.0.1:" + std::to_string(server.port()) +
                            "\n[Holdings]\n2330=2張@580\n2002=1000@30\n" + more;
    ticker = makeTicker(ini.c_str(), [this](TickerOptions& o) {
      o.alertNotifier = &recorder;
      o.lineWriter = [this](const std::string& line) { stderrLines.push_back(line); };
    });
    stopPollers(*ticker);
    ticker->holdingsFetcher().stop();
  }

  void tickLineAndFetcher() {
    emit ticker->poller(1).timer.timeout();
    emit ticker->holdingsFetcher().timer().timeout();
  }

  int requestsFor(const std::string& path) const {
    int count = 0;
    for (const std::string& request : server.requests()) {
      if (request.starts_with("GET " + path + " ")) ++count;
    }
    return count;
  }

  QString trayTip() const { return ticker->trayIcon()->systemTrayIcon().toolTip(); }

  FakeQuoteServer server;
  NotificationRecorder recorder;
  std::vector<std::string> stderrLines;
  std::unique_ptr<TestTicker> ticker;
};

TEST_F(HoldingsWindowTest, TheHeldLineSaysItsHoldingAndTheTrayTheTotals) {
  open("");
  tickLineAndFetcher();
  ASSERT_TRUE(m_errors.messages.empty());
  const QuoteLine& line = *ticker->window().quoteLine(1);
  const QString shown = QString::fromUtf8("2330 台積電 595.0 △15.00");
  EXPECT_EQ(line.toolTip(), shown + u'\n' + kTsmcHolding);
  EXPECT_EQ(line.accessibleDescription(), shown + QStringLiteral("; ") + kTsmcHolding);
  // A line that holds nothing says nothing more.
  EXPECT_TRUE(ticker->window().quoteLine(2)->accessibleDescription().isEmpty());
  EXPECT_TRUE(trayTip().endsWith(u'\n' + kTotals)) << trayTip().toStdString();
  // Only the held code on no line went through the fetcher; 2330 is the line's.
  EXPECT_EQ(requestsFor("/q/q?s=2002"), 1);
  EXPECT_EQ(requestsFor("/q/q?s=2330"), 1);
  EXPECT_TRUE(stderrLines.empty());
}

TEST_F(HoldingsWindowTest, WithColoursTheGainIsRedAndTheLossGreen) {
  open("[Display]\nColors=1\n", "1=2330\n2=2002\n");
  emit ticker->poller(2).timer.timeout();
  tickLineAndFetcher();
  EXPECT_EQ(requestsFor("/q/q?s=2002"), 1);  // the line's, the fetcher leaves it alone
  const QString lossTip = ticker->window().quoteLine(2)->toolTip();
  const QString green = QuoteLine::kFallColour.name();
  EXPECT_NE(
      lossTip.indexOf(QStringLiteral("<span style=\"color:%1\">today -500</span>").arg(green)), -1)
      << lossTip.toStdString();
  EXPECT_NE(lossTip.indexOf(
                QStringLiteral("<span style=\"color:%1\">unrealised -373 (-1.24 %)").arg(green)),
            -1)
      << lossTip.toStdString();
  const QString tip = ticker->window().quoteLine(1)->toolTip();
  const QString red = QuoteLine::kRiseColour.name();
  EXPECT_NE(tip.indexOf(QStringLiteral("<span style=\"color:%1\">today +30,000</span>").arg(red)),
            -1)
      << tip.toStdString();
  EXPECT_NE(
      tip.indexOf(QStringLiteral("<span style=\"color:%1\">unrealised +23,082 (+1.99 %)").arg(red)),
      -1)
      << tip.toStdString();
  // The screen reader hears the same words, without the colours.
  EXPECT_TRUE(ticker->window().quoteLine(1)->accessibleDescription().endsWith(kTsmcHolding));
}

TEST_F(HoldingsWindowTest, AFailedOrStaleFetchIsNamedNeverABox) {
  open("");
  tickLineAndFetcher();
  ASSERT_TRUE(trayTip().endsWith(kTotals));
  server.route("/q/q?s=2002", Answer::notFound());  // no markers: no price
  emit ticker->holdingsFetcher().timer().timeout();
  EXPECT_TRUE(trayTip().endsWith(QStringLiteral("(1 of 2 priced)"))) << trayTip().toStdString();
  // The connection reset: the fetch fails, the last price stays and is named as delayed.
  server.route("/q/q?s=2002", Answer::response(200, readFixture("quote_2002.html")));
  emit ticker->holdingsFetcher().timer().timeout();
  ASSERT_TRUE(trayTip().endsWith(kTotals));
  server.route("/q/q?s=2002", Answer().reset());
  emit ticker->holdingsFetcher().timer().timeout();
  EXPECT_TRUE(m_errors.messages.empty());
  EXPECT_TRUE(trayTip().endsWith(kTotals + QStringLiteral(" includes delayed quotes")))
      << trayTip().toStdString();
}

TEST_F(HoldingsWindowTest, AStaleLineIsNamedInTheTotals) {
  std::string page = readFixture("quote_2330.html");
  page.insert(page.rfind("</body>"), std::string(kStateElementMarker) +
                                         " data-state=\"stale\" data-market=\"open\">x</p>\n");
  server.route("/q/q?s=2330", Answer::response(200, page));
  open("");
  tickLineAndFetcher();
  EXPECT_TRUE(trayTip().endsWith(kTotals + QStringLiteral(" includes delayed quotes")))
      << trayTip().toStdString();
}

TEST_F(HoldingsWindowTest, DayGainNotifiesOnceWhenReached) {
  open("[Alerts]\nDayGain=2.4\n");
  emit ticker->poller(1).timer.timeout();
  EXPECT_TRUE(recorder.calls.empty());  // 2002 has no price yet: no total to go by
  emit ticker->holdingsFetcher().timer().timeout();
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].second,
            QStringLiteral("today +29,500 (+2.48 %) reached DayGain 2.4 %"));
  tickLineAndFetcher();
  EXPECT_EQ(recorder.calls.size(), 1u);
}

TEST_F(HoldingsWindowTest, DayGainOfALossWaitsForTheLoss) {
  open("[Alerts]\nDayGain=-3\n");
  tickLineAndFetcher();
  EXPECT_TRUE(recorder.calls.empty());  // +2.48 % is no loss of 3 %
}

TEST_F(HoldingsWindowTest, MalformedHoldingsAreToldOnStderrAndTheRestCount) {
  open("2317=abc@5\n");
  tickLineAndFetcher();
  ASSERT_EQ(stderrLines.size(), 1u);
  EXPECT_NE(stderrLines[0].find("lot 1 has no whole number of shares"), std::string::npos);
  EXPECT_TRUE(trayTip().endsWith(kTotals));
}

}  // namespace
}  // namespace twticker::test
