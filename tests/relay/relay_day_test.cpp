// The relay's record of the day against the fake of the service: it grows from the answers, the
// index starts from its minute series, it survives a restart through the cache file and starts
// empty the next trading day.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "page_form/day_record.h"
#include "relay/relay.h"
#include "relay_fixture.h"

namespace twticker::relay {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace testing_support;

system_clock::time_point taipei(year_month_day day, hours h, minutes m = 0min) {
  return sys_days(day) + h + m - 8h;
}

constexpr const char* kStock =
    R"({"c":"2330","ex":"tse","n":"台積電","z":"546.0000","y":"545.0000","u":"599.0000",)"
    R"("w":"491.0000","t":"10:00:05","v":"1000","b":"545.0000_","a":"546.0000_"})";

class RelayDay : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe2(m_wake, O_CLOEXEC | O_NONBLOCK), 0);
    m_upstream.control("date=20260112");
    m_upstream.control("set=" + percentEncoded(kStock));
    m_upstream.control("ohlc=" + percentEncoded(R"([{"t":"0900","c":"17410.00","s":"5"},)"
                                                R"({"t":"0901","c":"17420.50","s":"3"}])"));
  }
  void TearDown() override {
    if (m_relay) m_relay->stop(10s);
    close(m_wake[0]);
    close(m_wake[1]);
  }
  void start() {
    if (m_relay) m_relay->stop(10s);
    RelayOptions options;
    options.calendar.cacheDir = cacheDir();
    options.upstream.baseUrl = m_upstream.baseUrl();
    options.pace.window = 300ms;
    options.refresh = 50ms;
    options.preload = {"2330"};
    options.wallClock = [this] { return system_clock::time_point(m_wall.load()); };
    m_relay = std::make_unique<Relay>(options, [this](std::string_view line) {
      const std::lock_guard lock(m_mutex);
      m_log.emplace_back(line);
    });
    m_relay->start(m_wake[1]);
  }
  std::string cacheDir() const { return (m_folder.path() / "cache").string(); }
  site::Response get(const std::string& target) {
    return m_relay->answer(site::Request{"GET", target, "HTTP/1.0"});
  }
  DayRecord dayOf(const std::string& code) {
    const site::Response r = get("/q/d?s=" + code);
    return r.status == 200 ? readDayRecord(r.body).record.value_or(DayRecord{}) : DayRecord{};
  }
  bool hasPrice(const std::string& code, std::int32_t price) {
    const DayRecord day = dayOf(code);
    return std::any_of(day.points.begin(), day.points.end(),
                       [&](const DayPoint& p) { return p.price == price; });
  }
  std::size_t logged(const std::string& part) {
    const std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count_if(m_log.begin(), m_log.end(), [&](auto& line) {
      return line.find(part) != std::string::npos;
    }));
  }
  std::size_t seriesRequests() {
    const auto requests = m_upstream.requests();
    return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(), [](auto& r) {
      return r.path == "/stock/api/getOhlc.jsp";
    }));
  }

  TempFolder m_folder;
  FakeUpstream m_upstream{m_folder, false};
  // A Monday morning in Taipei, in the session.
  std::atomic<system_clock::duration> m_wall{taipei(2026y / 1 / 12, 10h).time_since_epoch()};
  int m_wake[2] = {-1, -1};
  std::mutex m_mutex;
  std::vector<std::string> m_log;
  std::unique_ptr<Relay> m_relay;
};

TEST_F(RelayDay, GrowsFromTheAnswersAndServesItsRecord) {
  start();
  ASSERT_TRUE(eventually([&] { return hasPrice("2330", 54600); }, 10s));
  m_upstream.control("z=2330:547.5000");
  ASSERT_TRUE(eventually([&] { return hasPrice("2330", 54750); }, 10s));
  const DayRecord day = dayOf("2330");
  EXPECT_EQ(day.reference, 54500);
  EXPECT_EQ(day.limitUp, 59900);
  EXPECT_EQ(day.date, "20260112");
  EXPECT_EQ(day.points.size(), 2u) << "one point per change, however many answers came";
  const std::string bytes = site::responseBytes(get("/q/d?s=2330"));
  EXPECT_NE(bytes.find("Content-Type: text/plain"), std::string::npos);
  EXPECT_NE(bytes.find("Cache-Control: max-age=1\r\n"), std::string::npos)
      << "kept for the refresh, in whole seconds";
  EXPECT_TRUE(m_relay->ready(site::Request{"GET", "/q/d?s=2317", "HTTP/1.0"}));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(get("/q/d?s=2317").status, 404) << "asking for a record watches no code";
}

// A snapshot without a trade of its own: the point is the exchange's last trade, at its time.
TEST_F(RelayDay, APointIsTheLastTradeAtItsOwnTime) {
  std::string entry = kStock;
  entry.replace(entry.find(R"("z":"546.0000")"), 14, R"("z":"-")");
  entry.replace(entry.find(R"("t":"10:00:05")"), 14,
                R"("t":"10:00:05","trade":{"t":"09:58:41","v":35,"z":"546.5000","ft":20})");
  m_upstream.control("set=" + percentEncoded(entry));
  start();
  ASSERT_TRUE(eventually([&] { return hasPrice("2330", 54650); }, 10s));
  const DayRecord day = dayOf("2330");
  ASSERT_EQ(day.points.size(), 1u);
  EXPECT_EQ(day.points[0].second(), 9 * 3600 + 58 * 60 + 41);
  EXPECT_FALSE(day.points[0].trial);
}

TEST_F(RelayDay, TheIndexStartsFromItsMinuteSeriesAskedForOnce) {
  start();
  ASSERT_TRUE(eventually([&] { return dayOf("t00").points.size() >= 3; }, 10s));
  const DayRecord index = dayOf("t00");
  EXPECT_EQ(index.points[0].price, 1741000);
  EXPECT_EQ(index.points[1].price, 1742050);
  EXPECT_GE(index.points[2].second(), 10 * 3600) << "then the relay's own answers";
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(seriesRequests(), 1u);
}

TEST_F(RelayDay, AFailedMinuteSeriesLeavesTheIndexToTheAnswers) {
  m_upstream.control("ohlc=bad");
  start();
  ASSERT_TRUE(eventually([&] { return !dayOf("t00").points.empty(); }, 10s));
  EXPECT_TRUE(eventually([&] { return logged("the index's minute series: ") == 1; }, 10s));
  EXPECT_EQ(dayOf("t00").points.size(), 1u);
}

TEST_F(RelayDay, SurvivesARestartThroughTheCacheFile) {
  start();
  ASSERT_TRUE(eventually([&] { return hasPrice("2330", 54600); }, 10s));
  m_upstream.control("z=2330:547.5000");
  ASSERT_TRUE(eventually([&] { return hasPrice("2330", 54750); }, 10s));
  const std::string before = get("/q/d?s=2330").body;
  ASSERT_TRUE(m_relay->stop(10s));  // the stop writes what the minute has not
  m_upstream.control("mode=html503");
  start();
  EXPECT_EQ(get("/q/d?s=2330").body, before) << "read back before any answer";
  EXPECT_TRUE(
      eventually([&] { return logged("the day's record of 20260112 read from") == 1; }, 5s));
}

TEST_F(RelayDay, TheNextTradingDayStartsEmpty) {
  start();
  ASSERT_TRUE(eventually([&] { return hasPrice("2330", 54600); }, 10s));
  ASSERT_TRUE(m_relay->stop(10s));
  // Tuesday: yesterday's file is of another day.
  m_wall = taipei(2026y / 1 / 13, 10h).time_since_epoch();
  m_upstream.control("date=20260113");
  m_upstream.control("z=2330:550.0000");
  start();
  ASSERT_TRUE(eventually([&] { return hasPrice("2330", 55000); }, 10s));
  const DayRecord day = dayOf("2330");
  EXPECT_EQ(day.date, "20260113");
  EXPECT_EQ(day.points.size(), 1u);
  EXPECT_EQ(logged("of another day, ignored"), 1u);
}

TEST_F(RelayDay, AnAnswerOfAnotherDayAddsNothing) {
  m_upstream.control("date=20260109");  // the service still answers Friday's session
  start();
  ASSERT_TRUE(
      eventually([&] { return get("/q/q?s=2330").body.find("546") != std::string::npos; }, 10s));
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(dayOf("2330").points.empty());
}

TEST_F(RelayDay, ATamperedFileIsRefusedAndSaidOnce) {
  std::filesystem::create_directories(cacheDir());
  std::ofstream(cacheDir() + "/day-record.txt")
      << "quote-relay-day 1\ndate 20260112\ntwticker-day 1\ncode 2330\ndate 20260112\n"
         "reference 545.00\nlimits 599.00 491.00\n10:00:00 9999.00 5\nend\n";
  start();
  ASSERT_TRUE(eventually([&] { return hasPrice("2330", 54600); }, 10s));
  EXPECT_FALSE(hasPrice("2330", 999900));
  EXPECT_EQ(logged("corrupt, ignored"), 1u);
}

}  // namespace
}  // namespace twticker::relay

namespace twticker::relay {
namespace {

// The program itself: killed outright after its first point, and ended by its idle exit, it
// serves the day it had once started again.
TEST(RelayDayProgram, ACrashAndAnIdleExitKeepTheDay) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  upstream.control("date=20260112");
  upstream.control("set=" + percentEncoded(kStock));
  const std::vector<std::string> args = {"--upstream",   upstream.baseUrl(),
                                         "--start-time", "20260112T100000",
                                         "--codes",      "2330",
                                         "--refresh-ms", "50",
                                         "--window-ms",  "300",
                                         "--idle-exit",  "1"};
  const std::string file = (folder.path() / "cache" / "day-record.txt").string();
  std::string served;
  {
    RelayProcess relay(folder, args);
    ASSERT_TRUE(eventually(
        [&] {
          served = relay.page("/q/d?s=2330");
          return served.find("10:00:05 546.00 1000") != std::string::npos;
        },
        10s));
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(file); }, 10s))
        << "the first point is written at once";
    kill(relay.process().pid(), SIGKILL);
    relay.process().waitForExit(10s);
  }
  upstream.control("mode=html503");
  {
    RelayProcess relay(folder, args);
    EXPECT_EQ(relay.page("/q/d?s=2330"), served) << "after a crash";
    EXPECT_EQ(relay.process().waitForExit(20s), 0) << "the idle exit";
  }
  {
    RelayProcess relay(folder, args);
    EXPECT_EQ(relay.page("/q/d?s=2330"), served) << "after an idle exit";
  }
}

}  // namespace
}  // namespace twticker::relay
