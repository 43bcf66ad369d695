// The relay's pace by the time of day: trading hours in Taipei, and the worker against the fake
// of the service with a clock of the test's own.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "relay/market_hours.h"
#include "relay/relay.h"
#include "relay_fixture.h"

namespace twticker::relay {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace testing_support;

// A moment given in Taipei time (UTC+8).
system_clock::time_point taipei(year_month_day day, hours h, minutes m = 0min) {
  return sys_days(day) + h + m - 8h;
}

struct HoursCase {
  const char* label;
  system_clock::time_point at;
  bool trading;
};

TEST(MarketHours, WeekdaysFromHalfPastEightToHalfPastTwoInTaipei) {
  const HoursCase cases[] = {
      {"monday_before_the_trial_matching", taipei(2026y / 1 / 12, 8h, 29min), false},
      {"monday_trial_matching", taipei(2026y / 1 / 12, 8h, 30min), true},
      {"monday_open", taipei(2026y / 1 / 12, 9h), true},
      {"monday_after_hours_trading_ends", taipei(2026y / 1 / 12, 14h, 30min), true},
      {"monday_after_that", taipei(2026y / 1 / 12, 14h, 31min), false},
      {"monday_morning_in_taipei_sunday_in_utc", taipei(2026y / 1 / 12, 7h), false},
      {"friday_noon", taipei(2026y / 1 / 16, 12h), true},
      {"friday_night", taipei(2026y / 1 / 16, 23h), false},
      {"saturday", taipei(2026y / 1 / 10, 10h), false},
      {"sunday", taipei(2026y / 1 / 11, 10h), false},
  };
  for (const HoursCase& c : cases) EXPECT_EQ(inTradingHours(c.at), c.trading) << c.label;
}

class RelayHours : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe2(m_wake, O_CLOEXEC | O_NONBLOCK), 0); }
  void TearDown() override {
    if (m_relay) m_relay->stop(10s);
    close(m_wake[0]);
    close(m_wake[1]);
  }
  void start(std::string calendarUrl = {}) {
    RelayOptions options;
    options.calendar.url = std::move(calendarUrl);
    options.calendar.cacheDir = m_folder.file("cache");
    options.calendar.timeout = m_calendarTimeout;
    options.upstream.baseUrl = m_upstream.baseUrl();
    options.pace.window = 300ms;
    options.refresh = 50ms;
    options.offHoursRefresh = 1h;
    options.preload = {"2330"};
    options.clockLook = m_clockLook;
    options.wallClock = [this] { return system_clock::time_point(m_wall.load()); };
    m_relay = std::make_unique<Relay>(options, [this](std::string_view line) {
      const std::lock_guard lock(m_mutex);
      m_log.emplace_back(line);
    });
    m_relay->start(m_wake[1]);
  }
  void ask(const std::string& code) {
    m_relay->ready(site::Request{"GET", "/q/q?s=" + code, "HTTP/1.0"});
  }
  std::size_t logged(const std::string& line) {
    const std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count(m_log.begin(), m_log.end(), line));
  }

  TempFolder m_folder;
  FakeUpstream m_upstream{m_folder, false};
  // A Friday evening: outside trading hours on a trading day (weekends are closed days).
  std::atomic<system_clock::duration> m_wall{taipei(2026y / 1 / 9, 20h).time_since_epoch()};
  int m_wake[2] = {-1, -1};
  std::mutex m_mutex;
  std::vector<std::string> m_log;
  std::unique_ptr<Relay> m_relay;
  milliseconds m_clockLook{60000};
  milliseconds m_calendarTimeout{10000};
};

TEST_F(RelayHours, OutsideTradingHoursOnlyFirstAnswersGoThenTheRefreshReturnsWithTheOpen) {
  start();  // a Friday evening
  ASSERT_TRUE(eventually([&] { return m_upstream.queries().size() == 1; }, 10s));
  std::this_thread::sleep_for(1s);  // twenty refreshes of trading hours
  EXPECT_EQ(m_upstream.queries().size(), 1u) << "refreshed outside trading hours";
  // A code asked for the first time still gets its first answer at once.
  ask("2317");
  EXPECT_TRUE(eventually([&] { return m_upstream.queries().size() == 2; }, 10s));
  EXPECT_NE(m_relay->quote("2317").find("stkname"), std::string::npos);
  // Monday, 09:00 in Taipei: a client's request wakes the worker, which refreshes again.
  m_wall = taipei(2026y / 1 / 12, 9h).time_since_epoch();
  ask("2330");
  EXPECT_TRUE(eventually([&] { return m_upstream.queries().size() >= 6; }, 10s));
  EXPECT_EQ(logged("outside trading hours: quotes refreshed every 3600000 ms"), 1u);
  EXPECT_EQ(logged("trading hours: quotes refreshed every 50 ms"), 1u);
}

// On a holiday the schedule lists: the first answers, then nothing within the closed day's
// refresh (half an hour), and the refresh of trading hours back on the next trading day.
TEST_F(RelayHours, OnAListedHolidayOneQueryThenQuietUntilTheNextTradingDay) {
  m_wall = taipei(2026y / 1 / 14, 10h, 20min).time_since_epoch();  // a Wednesday, listed
  m_upstream.control("calendar=%5B%7B%22Name%22%3A%22x%22%2C%22Date%22%3A%221150114%22%7D%5D");
  start(m_upstream.calendarUrl());
  ASSERT_TRUE(eventually([&] { return m_upstream.queries().size() == 1; }, 10s));
  EXPECT_TRUE(
      eventually([&] { return logged("a closed day: quotes refreshed every 1800000 ms"); }, 10s));
  std::this_thread::sleep_for(1s);  // twenty refreshes of trading hours
  EXPECT_EQ(m_upstream.queries().size(), 1u) << "refreshed on a holiday";
  EXPECT_NE(m_relay->home().find("data-market=\"holiday\""), std::string::npos);
  // Thursday 09:00: a trading day again; the schedule is looked for again that day.
  m_wall = taipei(2026y / 1 / 15, 9h).time_since_epoch();
  ask("2330");
  EXPECT_TRUE(eventually([&] { return m_upstream.queries().size() >= 6; }, 10s));
  const auto requests = m_upstream.requests();
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                          [](const UpstreamRequest& r) { return r.path == "/calendar"; }),
            2);
}

// A schedule URL that takes the connection and never answers: the first answers go all the same,
// long before the schedule's own time limit, which is set far past the wait for them.
TEST_F(RelayHours, ASilentScheduleHoldsUpNoFirstAnswer) {
  const int silent = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(silent, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(silent, 4), 0);
  ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
  m_calendarTimeout = 120s;
  start("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/calendar");
  EXPECT_TRUE(eventually([&] { return m_upstream.queries().size() == 1; }, 10s));
  EXPECT_NE(m_relay->quote("2330").find("stkname"), std::string::npos);
  // Stopped with the schedule's fetch still waiting: the stop ends it.
  m_relay->stop(10s);
  m_relay.reset();
  close(silent);
}

// With nobody asking, the long wait of the night ends at the open all the same: the worker
// looks at the clock now and then (every 100 ms here) rather than sleeping out the wait.
TEST_F(RelayHours, TheOffHoursWaitIsCutAtTheOpenWithoutAClient) {
  m_clockLook = 100ms;
  start();  // a Friday evening
  ASSERT_TRUE(eventually([&] { return m_upstream.queries().size() == 1; }, 10s));
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(m_upstream.queries().size(), 1u) << "refreshed outside trading hours";
  m_wall = taipei(2026y / 1 / 12, 9h).time_since_epoch();
  EXPECT_TRUE(eventually([&] { return m_upstream.queries().size() >= 4; }, 10s));
}

}  // namespace
}  // namespace twticker::relay
