// The relay's first query: at once, before any session page, with every code a ticker's first
// tick asks for; the session page only when the service says it wants one, then the query again.
#include <set>
#include <thread>

#include "relay_worker_fixture.h"

namespace twticker::relay {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;

const std::vector<std::string> kFiveCodes = {"2330", "2317", "1101", "2412", "2454"};

std::set<std::string> codesOf(const UpstreamRequest& query) {
  std::set<std::string> codes;
  for (const std::string& channel : query.channels) {
    codes.insert(channel.substr(4, channel.size() - 7));  // "tse_2330.tw"
  }
  return codes;
}

class FirstQuery : public RelayWorker {
 protected:
  // A tick asks for its five pages and the home page within moments of each other.
  void tick() {
    for (const std::string& code : kFiveCodes) {
      ask(code);
      std::this_thread::sleep_for(2ms);
    }
    m_relay->ready(site::Request{"GET", "/", "HTTP/1.0"});
  }
};

TEST_F(FirstQuery, GoesAtOnceWithoutASessionAndCarriesEveryCodeOfTheTick) {
  m_options.pace.window = 5s;  // the polite pace: a code left out would wait 1.7 s
  start();
  tick();
  ASSERT_TRUE(queriesPast(0));
  const std::vector<UpstreamRequest> requests = m_upstream.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front().path, "/stock/api/getStockInfo.jsp") << "no session page first";
  EXPECT_EQ(requests.front().cookie, "");
  const std::set<std::string> asked = codesOf(requests.front());
  for (const std::string& code : kFiveCodes) EXPECT_TRUE(asked.contains(code)) << code;
  EXPECT_TRUE(asked.contains("t00")) << "the index";
  for (const std::string& code : kFiveCodes) {
    EXPECT_TRUE(eventually([&] { return details(code).has_value(); }, 1s)) << code;
  }
  EXPECT_EQ(m_upstream.requests().size(), 1u) << "one request for the whole tick";
}

TEST_F(FirstQuery, AServiceThatWantsASessionGetsItsPageThenTheQueryAgain) {
  m_upstream.control("session=needed");
  start();
  tick();
  ASSERT_TRUE(queriesPast(0, 2));
  const std::vector<UpstreamRequest> requests = m_upstream.requests();
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests[0].path, "/stock/api/getStockInfo.jsp");
  EXPECT_EQ(requests[1].path, "/stock/index.jsp");
  EXPECT_EQ(requests[2].path, "/stock/api/getStockInfo.jsp");
  EXPECT_EQ(requests[2].cookie, "JSESSIONID=FAKE0123456789");
  EXPECT_EQ(codesOf(requests[2]), codesOf(requests[0])) << "the same codes asked again";
  for (const std::string& code : kFiveCodes) {
    EXPECT_TRUE(eventually([&] { return details(code).has_value(); }, 5s)) << code;
  }
  // The three went together; the window holds them to three all the same.
  ASSERT_TRUE(queriesPast(0, 4));
  const std::vector<UpstreamRequest> later = m_upstream.requests();
  for (std::size_t i = 3; i < later.size(); ++i) {
    EXPECT_GE(later[i].at - later[i - 3].at, 0.3 - 0.05) << "requests " << i - 3 << " to " << i;
  }
  EXPECT_EQ(logged("the service wants a session"), 1u) << log();
  EXPECT_EQ(logged("next try in"), 0u) << "no fault: " << log();
}

// Once the service has wanted a session, a lost one is taken again at once; one that needs none
// is never asked for its session page, not even after a fault.
TEST_F(FirstQuery, AFaultTakesNoSessionPageFromAServiceThatWantsNone) {
  start();
  ask("2330");
  ASSERT_TRUE(eventually([&] { return details("2330").has_value(); }, 10s));
  m_upstream.control("mode=html503");
  ASSERT_TRUE(eventually([&] { return logged("HTTP status 503") > 0; }, 10s));
  m_upstream.control("mode=ok");
  const std::size_t seen = m_upstream.queries().size();
  ASSERT_TRUE(queriesPast(seen, 2));
  for (const UpstreamRequest& r : m_upstream.requests()) {
    EXPECT_NE(r.path, "/stock/index.jsp");
  }
}

}  // namespace
}  // namespace twticker::relay
