// TickerWindow's handlers: start-up from set.ini, Query, Close, Enter and Esc, and the wheel.
#include <QWheelEvent>

#include "ui/code_field.h"
#include "ui/push_button.h"
#include "window_fixture.h"

namespace twticker::test {
namespace {

std::vector<IntervalTimer*> timers(TickerWindow& window) {
  std::vector<IntervalTimer*> result;
  for (int n = 1; n <= kPollerCount; ++n) result.push_back(&window.poller(n).timer);
  return result;
}

std::vector<int> intervals(TickerWindow& window) {
  std::vector<int> result;
  for (IntervalTimer* timer : timers(window)) result.push_back(timer->interval());
  return result;
}

using WindowCreated = WindowTest;

TEST_F(WindowCreated, CopiesTheCodesAndArmsAllButTheQuerySlot) {
  auto window =
      makeWindow("[all]\n1=2330\n2 = 2002 \n3=1101\n4=\n5=2317\n[Server]\nHost=127.0.0.1:9\n");
  EXPECT_EQ(window->configuredCodes()[0].text(), QByteArray("2330"));
  EXPECT_EQ(window->configuredCodes()[1].text(), QByteArray("2002"));
  EXPECT_EQ(window->configuredCodes()[2].text(), QByteArray("1101"));
  EXPECT_EQ(window->configuredCodes()[3].text(), QByteArray());
  EXPECT_EQ(window->configuredCodes()[4].text(), QByteArray("2317"));
  EXPECT_EQ(window->codeField()->text(), QByteArray());
  EXPECT_EQ(intervals(*window), (std::vector<int>{1000, 1000, 1000, 1000, 0, 1000, 1000}));
  for (IntervalTimer* timer : timers(*window)) {
    EXPECT_EQ(timer->isActive(), timer != &window->poller(5).timer);
  }
  for (int n = 1; n <= kPollerCount; ++n) EXPECT_EQ(window->poller(n).client.timeOut(), kTimeOut);
  stopPollers(*window);
  EXPECT_TRUE(m_errors.messages.empty());
}

TEST_F(WindowCreated, WithoutSetIniEveryCodeIsEmptyAndTheTimersRunAllTheSame) {
  auto window = makeWindow(nullptr);
  for (const ByteText& code : window->configuredCodes()) EXPECT_EQ(code.text(), QByteArray());
  EXPECT_EQ(intervals(*window), (std::vector<int>{1000, 1000, 1000, 1000, 0, 1000, 1000}));
  stopPollers(*window);
}

class Handlers : public WindowTest {
 protected:
  void SetUp() override {
    window = makeWindow(nullptr);
    stopPollers(*window);
    showActive(*window);
    // As after start-up: six pollers armed, the query slot stopped.
    for (IntervalTimer* timer : timers(*window)) {
      if (timer != &window->poller(5).timer) timer->setInterval(1000);
    }
  }
  void TearDown() override { stopPollers(*window); }

  std::unique_ptr<TestTickerWindow> window;
};

TEST_F(Handlers, QueryRestartsTheCountdownAtEveryPress) {
  QTest::mouseClick(window->queryButton(), Qt::LeftButton);
  ASSERT_TRUE(window->poller(5).timer.isActive());
  EXPECT_EQ(window->poller(5).timer.interval(), 1000);
  const int first = window->poller(5).timer.timerId();
  // Pressed again before the first tick: the same interval, but a fresh countdown.
  QTest::mouseClick(window->queryButton(), Qt::LeftButton);
  EXPECT_EQ(window->poller(5).timer.interval(), 1000);
  EXPECT_TRUE(window->poller(5).timer.isActive());
  EXPECT_NE(window->poller(5).timer.timerId(), first);
  // The field is not read: an empty one is no reason not to start.
  EXPECT_EQ(window->codeField()->text(), QByteArray());
}

TEST_F(Handlers, QueryAfterThePeriodHasBegunGoesBackToOneSecond) {
  window->poller(5).timer.setInterval(20000);
  QTest::mouseClick(window->queryButton(), Qt::LeftButton);
  EXPECT_EQ(window->poller(5).timer.interval(), 1000);
  EXPECT_TRUE(window->poller(5).timer.isActive());
}

TEST_F(Handlers, CloseBeforeAnyQueryStopsEveryTimerAndEnds) {
  QTest::mouseClick(window->closeButton(), Qt::LeftButton);
  EXPECT_EQ(intervals(*window), std::vector<int>(7, 0));
  for (IntervalTimer* timer : timers(*window)) EXPECT_FALSE(timer->isActive());
  EXPECT_EQ(window->endRequests, 1);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(Handlers, SpaceAndEnterPressTheFocusedButton) {
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
    window->poller(5).timer.setInterval(0);
    window->queryButton()->setFocus();
    QTest::keyClick(window->queryButton(), key);
    EXPECT_TRUE(window->poller(5).timer.isActive()) << key;
  }
}

TEST_F(Handlers, EnterAndEscInTheFieldPressNothing) {
  window->codeField()->setFocus();
  QTest::keyClicks(window->codeField(), "23");
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QTest::keyClick(window->codeField(), key);
  }
  EXPECT_FALSE(window->poller(5).timer.isActive());
  EXPECT_EQ(window->endRequests, 0);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->codeField()->text(), QByteArray("23"));
}

TEST_F(Handlers, TheCloseCommandEndsWithoutStoppingTheTimers) {
  window->close();
  EXPECT_EQ(window->endRequests, 1);
  EXPECT_EQ(intervals(*window), (std::vector<int>{1000, 1000, 1000, 1000, 0, 1000, 1000}));
}

}  // namespace
}  // namespace twticker::test
