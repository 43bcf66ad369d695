// The pace of the relay's requests: the window and the back-off.
#include "relay/pacer.h"

#include <gtest/gtest.h>

namespace twticker::relay {
namespace {

using namespace std::chrono_literals;

const Clock::time_point t0 = Clock::time_point() + 1000h;

// Limits that let a burst spend the window, to see the window alone.
PaceLimits burstLimits() {
  PaceLimits limits;
  limits.spread = false;
  return limits;
}

TEST(Pacer, AtMostThreeRequestsInAnyWindow) {
  Pacer pacer(burstLimits());
  pacer.sent(t0);
  pacer.sent(t0 + 1s);
  EXPECT_EQ(pacer.windowAllows(t0 + 1s), t0 + 1s);
  pacer.sent(t0 + 2s);
  EXPECT_EQ(pacer.windowAllows(t0 + 2s), t0 + 5s) << "the fourth waits for the first to age out";
  EXPECT_EQ(pacer.nextRequest(t0 + 2s, t0 + 2s), t0 + 5s) << "even one wanted at once";
  pacer.sent(t0 + 5s);
  EXPECT_EQ(pacer.windowAllows(t0 + 5s), t0 + 6s);
}

TEST(Pacer, ARequestGoesWhenWantedWhileTheWindowAllows) {
  Pacer pacer(burstLimits());
  pacer.sent(t0);
  EXPECT_EQ(pacer.nextRequest(t0 + 1s, t0 + 1s), t0 + 1s);
  EXPECT_EQ(pacer.nextRequest(t0 + 1s, t0 + 7s), t0 + 7s);
}

// Spread, three requests take the whole window however soon they are wanted, so that a request
// wanted at any moment goes within a third of the window (the hold of a code's first page).
TEST(Pacer, RequestsAreSpreadOverTheWindow) {
  Pacer pacer(PaceLimits{});
  pacer.sent(t0);
  const Clock::time_point second = pacer.nextRequest(t0, t0);
  EXPECT_EQ(second, t0 + 1666ms);
  pacer.sent(second);
  const Clock::time_point third = pacer.nextRequest(second, second);
  EXPECT_EQ(third, t0 + 3332ms);
  pacer.sent(third);
  EXPECT_EQ(pacer.nextRequest(third, third), t0 + 5s) << "the window still holds three";
  EXPECT_EQ(pacer.nextRequest(t0 + 20s, t0 + 20s), t0 + 20s) << "after a pause, at once";
}

// The window counts a request from when its answer came, when that is later than its sending:
// the service may have taken it as late as that.
TEST(Pacer, ARequestCountsFromItsAnswer) {
  Pacer pacer(burstLimits());
  pacer.sent(t0);
  pacer.landed(t0 + 1s);  // a slow connection set-up
  pacer.sent(t0 + 1s);
  pacer.landed(t0 + 1100ms);
  pacer.sent(t0 + 2s);
  pacer.landed(t0 + 2100ms);
  EXPECT_EQ(pacer.windowAllows(t0 + 2100ms), t0 + 6s) << "five seconds after the first answer";
  pacer.landed(t0);  // never earlier than its sending
  EXPECT_EQ(pacer.windowAllows(t0 + 2100ms), t0 + 6s);
}

TEST(Pacer, BackOffDoublesToItsCapAndEndsWithAGoodAnswer) {
  Pacer pacer(PaceLimits{});
  Clock::time_point at = t0;
  const std::chrono::seconds expected[] = {5s, 10s, 20s, 40s, 60s, 60s};
  for (const auto backoff : expected) {
    pacer.sent(at);
    pacer.failed(at);
    EXPECT_EQ(pacer.backoff(), backoff);
    EXPECT_EQ(pacer.nextRequest(at, at), at + backoff) << "one wanted at once waits as well";
    at += backoff;
  }
  pacer.sent(at);
  pacer.succeeded();
  EXPECT_FALSE(pacer.backingOff());
  pacer.failed(at + 1s);
  EXPECT_EQ(pacer.backoff(), 5s) << "starts over";
}

// Blocked: ten minutes, doubling to an hour; any other fault meanwhile waits as long; a good
// answer ends it.
TEST(Pacer, ABlockWaitsTenMinutesDoublingToAnHour) {
  Pacer pacer(PaceLimits{});
  Clock::time_point at = t0;
  for (const auto wait : {10min, 20min, 40min, 60min, 60min}) {
    pacer.sent(at);
    pacer.blocked(at);
    EXPECT_EQ(pacer.nextRequest(at, at), at + wait);
    at += wait;
  }
  pacer.failed(at);
  EXPECT_EQ(pacer.backoff(), 60min) << "another fault while blocked";
  pacer.succeeded();
  pacer.failed(at);
  EXPECT_EQ(pacer.backoff(), 5s) << "the block ended with the good answer";
}

TEST(Pacer, LimitsComeFromItsOptions) {
  PaceLimits limits;
  limits.maxInWindow = 1;
  limits.window = 300ms;
  limits.firstBackoff = 50ms;
  limits.maxBackoff = 120ms;
  Pacer pacer(limits);
  pacer.sent(t0);
  EXPECT_EQ(pacer.windowAllows(t0), t0 + 300ms);
  pacer.failed(t0);
  pacer.failed(t0);
  pacer.failed(t0);
  EXPECT_EQ(pacer.backoff(), 120ms);
}

}  // namespace
}  // namespace twticker::relay
