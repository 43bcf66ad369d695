// The exchange's holiday schedule: read as published (開始交易 and 最後交易 rows are trading
// days, as are make-up trading days), refused whole when malformed or too large; the closed days it
// gives; and its source, fetched at most once a day, kept in the cache folder, each fault logged
// once.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "relay/calendar.h"
#include "relay/calendar_options.h"
#include "relay/calendar_source.h"
#include "support/temp_folder.h"

namespace twticker::relay {
namespace {

using namespace std::chrono;

// A year's list as the exchange publishes it (the Republic's year 115 is 2026).
const std::string kSchedule = R"([
 {"Name":"中華民國開國紀念日","Date":"1150101","Weekday":"四","Description":"依規定放假1日。"},
 {"Name":"國曆新年開始交易日","Date":"1150102","Weekday":"五","Description":"國曆新年開始交易。"},
 {"Name":"市場無交易，僅辦理結算交割作業","Date":"1150212","Weekday":"四","Description":""},
 {"Name":"農曆春節前最後交易日","Date":"1150211","Weekday":"三","Description":""},
 {"Name":"農曆除夕及春節","Date":"1150216","Weekday":"一","Description":""},
 {"Name":"補行交易日","Date":"20260221","Weekday":"六","Description":""},
 {"Name":"調整放假","Date":"20260228","Weekday":"六","Description":"開始交易"}
])";

TEST(HolidaySchedule, ReadAsPublishedWithTradingDaysKept) {
  const ParsedHolidays parsed = parseHolidaySchedule(kSchedule);
  ASSERT_TRUE(parsed.list) << parsed.error;
  TradingDays days;
  days.setList(parsed.list);
  const struct {
    sys_days day;
    bool closed;
  } cases[] = {
      {2026y / 1 / 1, true},                             // a listed holiday
      {2026y / 1 / 2, false},                            // 開始交易: a trading day
      {2026y / 2 / 11, false},                           // 最後交易: a trading day
      {2026y / 2 / 12, true},                            // no trading, settlement only
      {2026y / 2 / 16, true},  {2026y / 2 / 17, false},  // not listed, a Tuesday
      {2026y / 2 / 21, false},                           // a Saturday made a trading day
      {2026y / 2 / 22, true},                            // a Sunday
      {2026y / 2 / 28, true},  // a Saturday: only the row's name counts, and it names no trading
  };
  for (const auto& c : cases) {
    EXPECT_EQ(days.closed(c.day), c.closed) << c.day.time_since_epoch().count();
  }
  days.setList(std::nullopt);
  EXPECT_FALSE(days.closed(2026y / 1 / 1)) << "without a list: weekdays trade";
  EXPECT_TRUE(days.closed(2026y / 1 / 3));
}

TEST(HolidaySchedule, MalformedOrTooLargeIsNoList) {
  const struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"not_json", "<html>503</html>"},
      {"an_object", R"({"Name":"x","Date":"1150101"})"},
      {"empty_list", "[]"},
      {"row_without_a_date", R"([{"Name":"中秋節"}])"},
      {"impossible_date", R"([{"Name":"中秋節","Date":"1150230"}])"},
      {"date_of_letters", R"([{"Name":"中秋節","Date":"115O101"}])"},
      {"date_as_a_number", R"([{"Name":"中秋節","Date":1150101}])"},
      {"a_row_of_another_kind", R"([{"Name":"中秋節","Date":"1150101"}, 3])"},
      {"cut_short", R"([{"Name":"中秋節","Date":"1150101"})"},
      {"over_one_megabyte", "[" + std::string(kMaxCalendarBytes, ' ') + "]"},
  };
  for (const auto& c : cases) {
    const ParsedHolidays parsed = parseHolidaySchedule(c.text);
    EXPECT_FALSE(parsed.list) << c.label;
    EXPECT_FALSE(parsed.error.empty()) << c.label;
  }
}

using test::TempFolder;

TEST(StartTime, ATaipeiTimeOrNone) {
  EXPECT_EQ(parseTaipeiTime("20260114T102000"), sys_days(2026y / 1 / 14) + 2h + 20min);
  EXPECT_EQ(parseTaipeiTime("20260101T000000"), sys_days(2025y / 12 / 31) + 16h);
  for (const char* bad : {"20260230T102000", "20260114T242000", "20260114 102000", "20260114T1020",
                          "2026011AT102000", ""}) {
    EXPECT_FALSE(parseTaipeiTime(bad)) << bad;
  }
}

class CalendarSourceTest : public testing::Test {
 protected:
  CalendarSource source(std::string url = "http://127.0.0.1:9/calendar") {
    CalendarOptions options;
    options.url = std::move(url);
    options.cacheDir = m_folder.file("quote-relay");
    return CalendarSource(
        options, [this](std::string_view line) { m_log.emplace_back(line); },
        [this](const std::string&) {
          ++m_fetches;
          return m_answer;
        });
  }

  TempFolder m_folder;
  CalendarFetch m_answer{kSchedule, {}};
  int m_fetches = 0;
  std::vector<std::string> m_log;
};

TEST_F(CalendarSourceTest, FetchedOnceADayAndKeptForARestart) {
  const sys_days today = 2026y / 1 / 14;
  CalendarSource first = source();
  EXPECT_TRUE(first.due(today));
  EXPECT_TRUE(first.load(today));
  EXPECT_FALSE(first.due(today));
  EXPECT_TRUE(std::filesystem::exists(m_folder.file("quote-relay/holidays.json")));
  // A restart the same day reads the cache and asks nobody.
  CalendarSource second = source();
  EXPECT_TRUE(second.load(today));
  EXPECT_EQ(m_fetches, 1);
  // The next day asks again.
  EXPECT_TRUE(second.due(today + days(1)));
  EXPECT_TRUE(second.load(today + days(1)));
  EXPECT_EQ(m_fetches, 2);
  EXPECT_TRUE(m_log.empty()) << m_log.front();
}

TEST_F(CalendarSourceTest, AMalformedListIsIgnoredAndLoggedOnceThenTheCacheOrWeekends) {
  m_answer = {std::string("{\"not\":\"a list\"}"), {}};
  CalendarSource malformed = source();
  for (int day = 0; day < 3; ++day)
    EXPECT_FALSE(malformed.load(sys_days(2026y / 1 / 14) + days(day)));
  EXPECT_EQ(m_fetches, 3);
  ASSERT_EQ(m_log.size(), 2u) << "each line once";
  EXPECT_NE(m_log[0].find("ignored: not a JSON array"), std::string::npos) << m_log[0];
  EXPECT_NE(m_log[1].find("weekends alone"), std::string::npos) << m_log[1];
  // Yesterday's good list stands while today's cannot be fetched.
  m_answer = {kSchedule, {}};
  EXPECT_TRUE(source().load(2026y / 1 / 20));
  m_answer = {std::nullopt, "Couldn't connect to server"};
  m_log.clear();
  EXPECT_TRUE(source().load(2026y / 1 / 21));
  ASSERT_EQ(m_log.size(), 2u);
  EXPECT_NE(m_log[1].find("the one fetched on 20260120"), std::string::npos) << m_log[1];
}

TEST_F(CalendarSourceTest, NoUrlMeansWeekendsAloneAndNoFetch) {
  CalendarSource none = source("");
  EXPECT_FALSE(none.load(2026y / 1 / 14));
  EXPECT_EQ(m_fetches, 0);
  EXPECT_FALSE(std::filesystem::exists(m_folder.file("quote-relay")));
}

// A schedule URL on loopback whose one answer gives no length and sends far more than a list may
// hold, until the client hangs up or four times the bound has gone.
class EndlessScheduleServer {
 public:
  EndlessScheduleServer() : m_listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 1) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("no loopback listener");
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serveOnce(); });
  }
  ~EndlessScheduleServer() {
    shutdown(m_listener, SHUT_RDWR);
    m_thread.join();
    close(m_listener);
  }
  EndlessScheduleServer(const EndlessScheduleServer&) = delete;
  EndlessScheduleServer& operator=(const EndlessScheduleServer&) = delete;
  std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/holidays"; }
  std::size_t sent() const { return m_sent; }

 private:
  void serveOnce() {
    const int client = accept(m_listener, nullptr, nullptr);
    if (client < 0) return;
    std::string request(4096, '\0');
    if (recv(client, request.data(), request.size(), 0) > 0) {
      const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n[";
      send(client, head.data(), head.size(), MSG_NOSIGNAL);
      const std::string chunk(64 * 1024, ' ');
      while (m_sent < 4 * kMaxCalendarBytes &&
             send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
        m_sent += chunk.size();
      }
    }
    close(client);
  }

  int m_listener;
  std::uint16_t m_port = 0;
  std::atomic<std::size_t> m_sent{0};
  std::thread m_thread;
};

// An answer without a length is cut at the bound as it comes, not read whole first.
TEST_F(CalendarSourceTest, AnAnswerWithoutALengthIsStoppedAtTheBound) {
  EndlessScheduleServer server;
  CalendarOptions options;
  options.url = server.url();
  CalendarSource fetching(options, [this](std::string_view line) { m_log.emplace_back(line); });
  EXPECT_FALSE(fetching.load(2026y / 1 / 14));
  ASSERT_FALSE(m_log.empty());
  EXPECT_EQ(m_log[0], "holiday list: " + server.url() + ": over 1048576 bytes");
}

}  // namespace
}  // namespace twticker::relay
