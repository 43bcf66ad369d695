// The timer's interval rules: 0 stops, the same value keeps the countdown, another restarts it.
#include "platform/interval_timer.h"

#include <gtest/gtest.h>

#include <QEventLoop>

namespace twticker {
namespace {

TEST(IntervalTimerTest, StartsStopped) {
  IntervalTimer timer;
  EXPECT_FALSE(timer.isActive());
  EXPECT_EQ(timer.interval(), 0);
  EXPECT_EQ(timer.timerId(), -1);
}

TEST(IntervalTimerTest, ZeroStops) {
  IntervalTimer timer;
  timer.setInterval(1000);
  ASSERT_TRUE(timer.isActive());
  timer.setInterval(0);
  EXPECT_FALSE(timer.isActive());
  EXPECT_EQ(timer.interval(), 0);
  EXPECT_EQ(timer.timerId(), -1);
}

TEST(IntervalTimerTest, SameValueKeepsTheCountdown) {
  IntervalTimer timer;
  timer.setInterval(20100);
  const int countdown = timer.timerId();
  timer.setInterval(20100);
  EXPECT_TRUE(timer.isActive());
  EXPECT_EQ(timer.timerId(), countdown);
}

TEST(IntervalTimerTest, AnotherValueStartsAfresh) {
  IntervalTimer timer;
  timer.setInterval(1000);  // the first countdown of a slot
  const int first = timer.timerId();
  timer.setInterval(20000);  // its period, set by the first tick
  EXPECT_TRUE(timer.isActive());
  EXPECT_EQ(timer.interval(), 20000);
  EXPECT_NE(timer.timerId(), first);
}

TEST(IntervalTimerTest, ZeroThenTheOldValueStartsAfresh) {
  IntervalTimer timer;
  timer.setInterval(1000);
  const int first = timer.timerId();
  timer.setInterval(0);
  timer.setInterval(1000);
  EXPECT_TRUE(timer.isActive());
  EXPECT_NE(timer.timerId(), first);
}

TEST(IntervalTimerTest, TicksArriveUntilStopped) {
  IntervalTimer timer;
  QEventLoop loop;
  int ticks = 0;
  QObject::connect(&timer, &IntervalTimer::timeout, [&] {
    if (++ticks == 3) {
      timer.setInterval(0);
      loop.exit(1);
    }
  });
  QTimer guard;  // ends the wait should the ticks never come
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] { loop.exit(0); });
  guard.start(5000);
  timer.setInterval(20);
  EXPECT_EQ(loop.exec(), 1);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(timer.isActive());
}

}  // namespace
}  // namespace twticker
