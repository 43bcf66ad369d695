// The relay's view of the service: the session's steps, a failure and its reason, a block told
// once until the next good answer, and the run of resets and time-outs.
#include "relay/upstream_health.h"

#include <gtest/gtest.h>

namespace twticker::relay {
namespace {

using Session = UpstreamHealth::Session;

TEST(UpstreamHealth, TheSessionGoesThroughItsSteps) {
  UpstreamHealth health;
  EXPECT_EQ(health.session(), Session::None);
  EXPECT_FALSE(health.sessionUsed());  // no session: a query is no first use of one
  health.sessionDropped();
  EXPECT_EQ(health.session(), Session::None);  // never wanted: none after a fault either
  health.sessionWanted();
  EXPECT_FALSE(health.holdsSession());
  health.sessionTaken();
  EXPECT_EQ(health.session(), Session::Fresh);
  EXPECT_TRUE(health.holdsSession());
  EXPECT_TRUE(health.sessionUsed());
  EXPECT_FALSE(health.sessionUsed());
  EXPECT_EQ(health.session(), Session::Held);
  health.sessionDropped();
  EXPECT_EQ(health.session(), Session::Wanted);  // wanted once: a new one after a fault
}

TEST(UpstreamHealth, ABlockIsToldOnceUntilAGoodAnswer) {
  UpstreamHealth health;
  EXPECT_FALSE(health.failing());
  EXPECT_FALSE(health.answered());
  health.failed("blocked");
  EXPECT_TRUE(health.failing());
  EXPECT_EQ(health.reason(), "blocked");
  EXPECT_TRUE(health.tellBlock());
  health.failed("refused");
  EXPECT_EQ(health.reason(), "refused");
  EXPECT_FALSE(health.tellBlock());
  EXPECT_TRUE(health.answered());
  EXPECT_FALSE(health.failing());
  EXPECT_EQ(health.reason(), "");
  EXPECT_TRUE(health.tellBlock());
}

TEST(UpstreamHealth, RefusalsCountFromTheFirstOfTheirRun) {
  using namespace std::chrono_literals;
  UpstreamHealth health;
  const UpstreamHealth::Clock::time_point start{};
  EXPECT_EQ(health.addRefusal(start + 5s), std::pair(1, UpstreamHealth::Clock::duration(0s)));
  EXPECT_EQ(health.addRefusal(start + 9s).first, 2);
  EXPECT_EQ(health.addRefusal(start + 20s).second, 15s);
  health.endRefusalRun();
  EXPECT_EQ(health.addRefusal(start + 30s), std::pair(1, UpstreamHealth::Clock::duration(0s)));
}

}  // namespace
}  // namespace twticker::relay
