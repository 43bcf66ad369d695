// The day chart's popup: fetched when it opens and at most once per refresh while it stays open,
// a site without records shows the details alone, and resting on a line of the window opens it.
#include <QHelpEvent>
#include <QLabel>

#include "servers/fake_quote_server.h"
#include "ui/day_chart_popup.h"
#include "ui/day_chart_view.h"
#include "ui/quote_line.h"
#include "window_fixture.h"

namespace twticker::test {
namespace {

using namespace std::chrono_literals;

const std::string kRecord =
    "twticker-day 1\ncode 2330\ndate 20270104\nreference 500.00\nlimits 550.00 450.00\n"
    "09:00:00 505.00 100\n10:00:00 540.00 400\nend\n";

class Popup : public testing::Test {
 protected:
  DayChartPopup popup{[this](const QByteArray& code) -> std::optional<QByteArray> {
                        asked.push_back(code);
                        return answer;
                      },
                      nullptr, [this] { return now; }};
  std::vector<QByteArray> asked;
  std::optional<QByteArray> answer = qbytes(kRecord);
  std::chrono::steady_clock::time_point now{std::chrono::hours(1000)};
};

TEST_F(Popup, AskedForWhenItOpensAndAtMostOncePerRefresh) {
  popup.setRefresh(20s);
  popup.open("2330", "2330", "2330 ...", QPoint(10, 10));
  EXPECT_TRUE(asked.empty()) << "the popup shows before its record is asked for";
  QCoreApplication::processEvents();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(popup.chartView()->isVisible());
  ASSERT_TRUE(popup.chartView()->chart());
  EXPECT_EQ(popup.chartView()->chart()->record.points.size(), 2u);
  EXPECT_EQ(popup.accessibleDescription(), popup.chartView()->accessibleDescription());
  // Closed and opened again within the refresh: the chart it has.
  popup.hide();
  now += 19s;
  popup.open("2330", "2330", "2330 ...", QPoint(10, 10));
  QCoreApplication::processEvents();
  EXPECT_EQ(asked.size(), 1u);
  now += 1s;
  popup.hide();
  popup.open("2330", "2330", "2330 ...", QPoint(10, 10));
  QCoreApplication::processEvents();
  EXPECT_EQ(asked.size(), 2u) << "a refresh later";
  popup.open("2317", "2317", "2317 ...", QPoint(10, 10));
  QCoreApplication::processEvents();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked.back(), "2317");
}

TEST_F(Popup, WhileOpenItAsksAgainOncePerRefresh) {
  popup.setRefresh(40ms);
  const auto start = std::chrono::steady_clock::now();
  popup.open("2330", "2330", "", QPoint(10, 10));
  QTest::qWait(300);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(asked.size(), 2u) << "asked again while open";
  EXPECT_LE(asked.size(), 1u + static_cast<std::size_t>(elapsed / 40ms));
  popup.hide();
  const std::size_t closed = asked.size();
  QTest::qWait(150);
  EXPECT_EQ(asked.size(), closed) << "nothing asked for once closed";
}

// The fetch runs the event loop: the pointer may rest on another line before it returns.
TEST(PopupWhileFetching, AnotherLineAskedForMeanwhileGetsItsRecordNext) {
  std::vector<QByteArray> asked;
  DayChartPopup* popup = nullptr;
  DayChartPopup owner([&](const QByteArray& code) -> std::optional<QByteArray> {
    asked.push_back(code);
    if (code == "2330") {
      popup->open("2317", "2317", "", QPoint(10, 10));  // as a hover inside the nested loop
      QCoreApplication::processEvents();                // its own fetch must wait, not re-enter
    }
    std::string record = kRecord;
    record.replace(record.find("code 2330"), 9, "code " + code.toStdString());
    return qbytes(record);
  });
  popup = &owner;
  owner.open("2330", "2330", "", QPoint(10, 10));
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1], "2317");
  ASSERT_TRUE(owner.chartView()->chart());
  EXPECT_EQ(owner.chartView()->chart()->record.code, "2317");
}

TEST_F(Popup, ASiteWithoutRecordsShowsTheDetailsAlone) {
  answer = QByteArray("<html><body>404 Not Found</body></html>");
  popup.open("2330", "2330", QStringLiteral("2330 <b>x</b>"), QPoint(10, 10));
  QCoreApplication::processEvents();
  EXPECT_FALSE(popup.chartView()->isVisible());
  EXPECT_TRUE(popup.detailsLabel()->isVisible());
  EXPECT_EQ(popup.detailsLabel()->textFormat(), Qt::PlainText);
  EXPECT_EQ(popup.accessibleDescription(), QStringLiteral("2330 <b>x</b>"));
  answer.reset();  // the fetch failed
  popup.hide();
  popup.open("2317", "2317", QStringLiteral("2317"), QPoint(10, 10));
  QCoreApplication::processEvents();
  EXPECT_FALSE(popup.chartView()->isVisible());
}

class HoverWindow : public WindowTest {
 protected:
  void SetUp() override {
    server.route("/q/q?s=2330", Answer::response(200, readFixture("quote_2330.html")));
    server.route("/q/d?s=2330", Answer::response(200, kRecord));
    server.route("/q/d?s=t00", Answer::response(200,
                                                "twticker-day 1\ncode t00\ndate 20270104\n"
                                                "reference 23000.00\n09:01:00 23010.00 0\nend\n"));
  }
  std::size_t askedFor(const std::string& target) {
    const auto requests = server.requests();
    return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(), [&](auto& r) {
      return r.starts_with("GET " + target + " ");
    }));
  }
  static void hover(QWidget* widget, const QPoint& pos) {
    QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
  }
  FakeQuoteServer server;
};

TEST_F(HoverWindow, RestingOnALineOpensItsChartAboveItsDetails) {
  const std::string ini =
      "[All]\n1=2330\n[Server]\nHost=127.0.0.1:" + std::to_string(server.port()) + "\n";
  auto ticker = makeTicker(ini.c_str());
  stopPollers(*ticker);
  emit ticker->poller(1).timer.timeout();
  ticker->window().show();
  QuoteLine* line = ticker->window().quoteLine(1);
  hover(line, QPoint(5, 5));
  DayChartPopup& popup = ticker->dayChartPopup();
  EXPECT_TRUE(popup.isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup.chartView()->chart().has_value(); }, 5000));
  EXPECT_EQ(askedFor("/q/d?s=2330"), 1u);
  EXPECT_EQ(popup.detailsLabel()->text(), line->spokenWords());
  EXPECT_TRUE(popup.accessibleDescription().startsWith(QStringLiteral("Day chart of 2330: open ")));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(line, &leave);
  EXPECT_FALSE(popup.isVisible());
  // A slot that polls no code keeps its plain tooltip, and closes a popup still open.
  hover(line, QPoint(5, 5));
  EXPECT_TRUE(popup.isVisible());
  hover(ticker->window().quoteLine(3), QPoint(5, 5));
  EXPECT_FALSE(popup.isVisible());
  EXPECT_EQ(askedFor("/q/d?s=2330"), 1u) << "opened again within the refresh: no new fetch";
  EXPECT_TRUE(m_errors.messages.empty());
}

TEST_F(HoverWindow, TheWindowsOwnGroundOpensTheIndexChart) {
  const std::string ini = "[Server]\nHost=127.0.0.1:" + std::to_string(server.port()) + "\n";
  auto ticker = makeTicker(ini.c_str());
  stopPollers(*ticker);
  ticker->window().show();
  const QPoint ground(TickerWindow::kClientWidth - 5, TickerWindow::kClientHeight - 5);
  ASSERT_EQ(ticker->window().childAt(ground), nullptr);
  hover(&ticker->window(), ground);
  DayChartPopup& popup = ticker->dayChartPopup();
  EXPECT_TRUE(popup.isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup.chartView()->chart().has_value(); }, 5000));
  EXPECT_EQ(askedFor("/q/d?s=t00"), 1u);
  EXPECT_TRUE(popup.accessibleDescription().startsWith(QStringLiteral("Day chart of the index: ")));
}

}  // namespace
}  // namespace twticker::test
