// TickerWindow's handlers: start-up from set.ini, Query, Close, Enter and Esc, and the wheel.
#include <QWheelEvent>

#include "ui/code_field.h"
#include "ui/push_button.h"
#include "window_fixture.h"

namespace twticker::test {
namespace {

std::vector<IntervalTimer*> timers(Ticker& ticker) {
  std::vector<IntervalTimer*> result;
  for (int n = 1; n <= kPollerCount; ++n) result.push_back(&ticker.poller(n).timer);
  return result;
}

std::vector<int> intervals(Ticker& ticker) {
  std::vector<int> result;
  for (IntervalTimer* timer : timers(ticker)) result.push_back(timer->interval());
  return result;
}

using WindowCreated = WindowTest;

TEST_F(WindowCreated, CopiesTheCodesAndArmsAllButTheQuerySlot) {
  auto ticker =
      makeTicker("[all]\n1=2330\n2 = 2002 \n3=1101\n4=\n5=2317\n[Server]\nHost=127.0.0.1:9\n");
  EXPECT_EQ(ticker->configuredCodes()[0].text(), QByteArray("2330"));
  EXPECT_EQ(ticker->configuredCodes()[1].text(), QByteArray("2002"));
  EXPECT_EQ(ticker->configuredCodes()[2].text(), QByteArray("1101"));
  EXPECT_EQ(ticker->configuredCodes()[3].text(), QByteArray());
  EXPECT_EQ(ticker->configuredCodes()[4].text(), QByteArray("2317"));
  EXPECT_EQ(ticker->window().codeField()->text(), QByteArray());
  EXPECT_EQ(intervals(*ticker), (std::vector<int>{1000, 1000, 1000, 1000, 0, 1000, 1000}));
  for (IntervalTimer* timer : timers(*ticker)) {
    EXPECT_EQ(timer->isActive(), timer != &ticker->poller(5).timer);
  }
  for (int n = 1; n <= kPollerCount; ++n) EXPECT_EQ(ticker->poller(n).client.timeOut(), kTimeOut);
  stopPollers(*ticker);
  EXPECT_TRUE(m_errors.messages.empty());
}

TEST_F(WindowCreated, WithoutSetIniEveryCodeIsEmptyAndTheTimersRunAllTheSame) {
  auto ticker = makeTicker(nullptr);
  for (const HiddenText& code : ticker->configuredCodes()) EXPECT_EQ(code.text(), QByteArray());
  EXPECT_EQ(intervals(*ticker), (std::vector<int>{1000, 1000, 1000, 1000, 0, 1000, 1000}));
  stopPollers(*ticker);
}

class Handlers : public WindowTest {
 protected:
  void SetUp() override {
    ticker = makeTicker(nullptr);
    stopPollers(*ticker);
    showActive(ticker->window());
    // As after start-up: six pollers armed, the query slot stopped.
    for (IntervalTimer* timer : timers(*ticker)) {
      if (timer != &ticker->poller(5).timer) timer->setInterval(1000);
    }
  }
  void TearDown() override { stopPollers(*ticker); }

  std::unique_ptr<TestTicker> ticker;
};

TEST_F(Handlers, QueryRestartsTheCountdownAtEveryPress) {
  QTest::mouseClick(ticker->window().queryButton(), Qt::LeftButton);
  ASSERT_TRUE(ticker->poller(5).timer.isActive());
  EXPECT_EQ(ticker->poller(5).timer.interval(), 1000);
  const int first = ticker->poller(5).timer.timerId();
  // Pressed again before the first tick: the same interval, but a fresh countdown.
  QTest::mouseClick(ticker->window().queryButton(), Qt::LeftButton);
  EXPECT_EQ(ticker->poller(5).timer.interval(), 1000);
  EXPECT_TRUE(ticker->poller(5).timer.isActive());
  EXPECT_NE(ticker->poller(5).timer.timerId(), first);
  // The field is not read: an empty one is no reason not to start.
  EXPECT_EQ(ticker->window().codeField()->text(), QByteArray());
}

TEST_F(Handlers, QueryAfterThePeriodHasBegunGoesBackToOneSecond) {
  ticker->poller(5).timer.setInterval(20000);
  QTest::mouseClick(ticker->window().queryButton(), Qt::LeftButton);
  EXPECT_EQ(ticker->poller(5).timer.interval(), 1000);
  EXPECT_TRUE(ticker->poller(5).timer.isActive());
}

TEST_F(Handlers, CloseBeforeAnyQueryStopsEveryTimerAndEnds) {
  QTest::mouseClick(ticker->window().closeButton(), Qt::LeftButton);
  EXPECT_EQ(intervals(*ticker), std::vector<int>(7, 0));
  for (IntervalTimer* timer : timers(*ticker)) EXPECT_FALSE(timer->isActive());
  EXPECT_EQ(ticker->endRequests, 1);
  EXPECT_FALSE(ticker->window().isVisible());
}

TEST_F(Handlers, SpaceAndEnterPressTheFocusedButton) {
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
    ticker->poller(5).timer.setInterval(0);
    ticker->window().queryButton()->setFocus();
    QTest::keyClick(ticker->window().queryButton(), key);
    EXPECT_TRUE(ticker->poller(5).timer.isActive()) << key;
  }
}

TEST_F(Handlers, EnterAndEscInTheFieldPressNothing) {
  ticker->window().codeField()->setFocus();
  QTest::keyClicks(ticker->window().codeField(), "23");
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QTest::keyClick(ticker->window().codeField(), key);
  }
  EXPECT_FALSE(ticker->poller(5).timer.isActive());
  EXPECT_EQ(ticker->endRequests, 0);
  EXPECT_TRUE(ticker->window().isVisible());
  EXPECT_EQ(ticker->window().codeField()->text(), QByteArray("23"));
}

TEST_F(Handlers, TheCloseCommandEndsWithoutStoppingTheTimers) {
  ticker->window().close();
  EXPECT_EQ(ticker->endRequests, 1);
  EXPECT_EQ(intervals(*ticker), (std::vector<int>{1000, 1000, 1000, 1000, 0, 1000, 1000}));
}

}  // namespace
}  // namespace twticker::test
