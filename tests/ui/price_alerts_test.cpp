// Price alerts in the window: lines of the scripted server checked against [Alerts], notified once
// per crossing whichever slot polls the code, the query slot with its current code, and set.ini's
// malformed entries told on stderr at start, never in a box.
#include <QString>
#include <QTimer>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop_notifier.h"
#include "servers/fake_quote_server.h"
#include "ui/code_field.h"
#include "ui/quote_line.h"
#include "window_fixture.h"

namespace twticker::test {
namespace {

const QString kTsmcLine = QStringLiteral(u"台積電  595.0  △15.00");
const QString kChinaSteelLine = QStringLiteral(u"中鋼  29.8  ▽0.50<");

class PriceAlertsTest : public WindowTest {
 protected:
  void SetUp() override {
    page = readFixture("quote_2330.html");
    ASSERT_FALSE(page.empty());
    server.route("/q/q?s=2330", Answer::response(200, page));
    server.route("/q/q?s=2002", Answer::response(200, readFixture("quote_2002.html")));
  }
  void TearDown() override {
    if (ticker) stopPollers(*ticker);
  }

  void open(const std::string& alerts) {
    const std::string ini =
        "[All]\n1=2330\n2=2002\n3=2330\n[Server]\nHost=127.0.0.1:" + std::to_string(server.port()) +
        "\n" + alerts;
    ticker = makeTicker(ini.c_str(), [this](TickerOptions& o) {
      o.alertNotifier = &recorder;
      o.lineWriter = [this](const std::string& line) { stderrLines.push_back(line); };
    });
    stopPollers(*ticker);
  }

  // The 2330 page with its price moved to `price` (five bytes), the change cell left as it is.
  void price2330(const std::string& price) {
    std::string moved = page;
    const std::string cell = "nowrap><b>595.0";
    moved.replace(moved.find(cell), cell.size(), "nowrap><b>" + price);
    server.route("/q/q?s=2330", Answer::response(200, moved));
  }

  void tick(int n) { emit ticker->poller(n).timer.timeout(); }

  // UTF-8, so that a failure prints them readably.
  std::vector<std::string> bodies() const {
    std::vector<std::string> out;
    for (const auto& call : recorder.calls) out.push_back(call.second.toStdString());
    return out;
  }

  std::string page;
  FakeQuoteServer server;
  NotificationRecorder recorder;
  std::vector<std::string> stderrLines;
  std::unique_ptr<TestTicker> ticker;
};

TEST_F(PriceAlertsTest, OncePerCrossingWhicheverSlotPollsTheCode) {
  open("[Alerts]\n2330=,590\n");
  tick(1);
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].first, kTsmcLine);
  EXPECT_EQ(recorder.calls[0].second, QStringLiteral("2330 at or above 590"));
  tick(3);  // the same code in another slot, still beyond
  tick(1);
  EXPECT_EQ(recorder.calls.size(), 1u);
  price2330("575.0");  // back inside
  tick(3);
  EXPECT_EQ(recorder.calls.size(), 1u);
  price2330("590.5");  // crossing again
  tick(1);
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[1].first, QStringLiteral(u"台積電  590.5  △15.00"));
  EXPECT_TRUE(m_errors.messages.empty());
  EXPECT_TRUE(stderrLines.empty());
}

TEST_F(PriceAlertsTest, MoveWatchesEveryLineBySignedChange) {
  // 2330: 15 up from 580, 2.6 %; 2002: 0.5 down from 30.3, 1.7 %.
  open("[Alerts]\nMove=1.5\n");
  tick(1);
  tick(2);
  EXPECT_EQ(bodies(), (std::vector<std::string>{"2330 up 2.6 % today", "2002 down 1.7 % today"}));
  EXPECT_EQ(recorder.calls[1].first, kChinaSteelLine);
}

TEST_F(PriceAlertsTest, TheQuerySlotCountsWithItsCurrentCode) {
  open("[Alerts]\n2002=30,\n2330=,590\n");
  ticker->window().codeField()->setText(QByteArray("2002"));
  tick(5);
  ticker->window().codeField()->setText(QByteArray("2330"));
  tick(5);
  EXPECT_EQ(bodies(), (std::vector<std::string>{"2002 at or below 30", "2330 at or above 590"}));
}

TEST_F(PriceAlertsTest, ALineBelongsToTheCodeItWasFetchedFor) {
  open("[Alerts]\n2002=30,\n2330=,20\n");
  // The code is changed while the fetch of 2002 waits for its answer.
  server.route("/q/q?s=2002",
               Answer().pause(300).then(Answer::response(200, readFixture("quote_2002.html"))));
  ticker->window().codeField()->setText(QByteArray("2002"));
  QTimer::singleShot(50, &ticker->window(),
                     [this] { ticker->window().codeField()->setText(QByteArray("2330")); });
  tick(5);
  EXPECT_EQ(bodies(), std::vector<std::string>{"2002 at or below 30"});
}

TEST_F(PriceAlertsTest, OffWithoutTheSection) {
  open("[Display]\nColors=1\n");
  for (int n : {1, 2, 3}) tick(n);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(ticker->window().quoteLine(1)->text().size(),
            22);  // the lines were written all the same
}

TEST_F(PriceAlertsTest, MalformedEntriesToldOnStderrOnceAtStartTheRestWorks) {
  open("[Alerts]\n2330=590\nMove=lots\n2002=30,\n");
  EXPECT_EQ(stderrLines.size(), 2u);
  EXPECT_TRUE(m_errors.messages.empty());
  tick(2);
  tick(1);
  EXPECT_EQ(bodies(), std::vector<std::string>{"2002 at or below 30"});
  EXPECT_EQ(stderrLines.size(), 2u);
}

}  // namespace
}  // namespace twticker::test
