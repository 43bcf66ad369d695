// The pace of the relay's requests: the window and the back-off.
#include "relay/pacer.h"

#include <gtest/gtest.h>

namespace twticker::relay {
namespace {

using namespace std::chrono_literals;

const Clock::time_point t0 = Clock::time_point() + 1000h;

TEST(Pacer, AtMostThreeRequestsInAnyWindow) {
  Pacer pacer(PaceLimits{});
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
  Pacer pacer(PaceLimits{});
  pacer.sent(t0);
  EXPECT_EQ(pacer.nextRequest(t0 + 1s, t0 + 1s), t0 + 1s);
  EXPECT_EQ(pacer.nextRequest(t0 + 1s, t0 + 7s), t0 + 7s);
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
