// What the relay's client sends and how it reads a refusal: the query's "_" and another host.
#include "relay/upstream.h"

#include <gtest/gtest.h>

namespace twticker::relay {
namespace {

// "_" is the time in milliseconds, as a browser's page sends it; one ending in "000" is moved on
// by a millisecond.
TEST(UpstreamQuery, TheTimeParameterNeverEndsInThreeZeros) {
  const std::pair<std::int64_t, const char*> cases[] = {{1768450505123, "1768450505123"},
                                                        {1768450505000, "1768450505001"},
                                                        {1768450505999, "1768450505999"},
                                                        {1768450500010, "1768450500010"}};
  for (const auto& [nowMs, sent] : cases) {
    const std::string target = Upstream::queryTarget("tse_t00.tw|tse_2330.tw", nowMs);
    EXPECT_EQ(target,
              std::string(kQueryPath) + "?ex_ch=tse_t00.tw%7Ctse_2330.tw&json=1&delay=0&_=" + sent);
  }
}

TEST(UpstreamRedirect, AnotherHostIsToldFromTheSameOne) {
  const std::string base = "https://mis.twse.com.tw";
  const std::pair<const char*, bool> cases[] = {
      {"https://mis.twse.com.tw/stock/index.jsp", false},
      {"https://MIS.twse.com.tw/stock/index.jsp", false},
      {"https://blocked.example/", true},
      {"https://mis.twse.com.tw:8443/", true},
      {"https://mis.twse.com.tw.example/x", true},
      {"/stock/index.jsp", false},
  };
  for (const auto& [location, other] : cases) {
    EXPECT_EQ(otherHost(base, location), other) << location;
  }
}

}  // namespace
}  // namespace twticker::relay
