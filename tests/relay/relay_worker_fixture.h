// The relay's worker in the test's own process against the fake of the service, with a wall clock
// the test sets: the moments of the day a case needs, whatever the hour of the run.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "page_form/quote_state.h"
#include "relay/relay.h"
#include "relay_fixture.h"

namespace twticker::relay::testing_support {

// A moment given in Taipei time (UTC+8).
inline std::chrono::system_clock::time_point taipeiAt(std::chrono::year_month_day day,
                                                      std::chrono::seconds sinceMidnight) {
  using namespace std::chrono;
  return sys_days(day) + sinceMidnight - hours(8);
}

class RelayWorker : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe2(m_wake, O_CLOEXEC | O_NONBLOCK), 0); }
  void TearDown() override {
    if (m_relay) m_relay->stop(std::chrono::seconds(10));
    close(m_wake[0]);
    close(m_wake[1]);
  }
  // Fast limits: a window of 300 ms, a refresh every 50 ms; `m_options` may change them first.
  void start() {
    if (m_options.upstream.baseUrl.empty()) m_options.upstream.baseUrl = m_upstream.baseUrl();
    m_options.calendar.cacheDir = m_folder.file("cache");
    m_options.wallClock = [this] { return std::chrono::system_clock::time_point(m_wall.load()); };
    m_relay = std::make_unique<Relay>(m_options, [this](std::string_view line) {
      const std::lock_guard lock(m_mutex);
      m_log.emplace_back(line);
    });
    m_relay->start(m_wake[1]);
  }
  void setWall(std::chrono::system_clock::time_point at) { m_wall = at.time_since_epoch(); }
  void ask(const std::string& code) {
    m_relay->ready(site::Request{"GET", "/q/q?s=" + code, "HTTP/1.0"});
  }
  std::optional<QuoteDetails> details(const std::string& code) {
    return readQuoteDetails(m_relay->quote(code));
  }
  // Whether some line of the log so far holds `part`.
  std::size_t logged(const std::string& part) {
    const std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count_if(m_log.begin(), m_log.end(), [&](auto& line) {
      return line.find(part) != std::string::npos;
    }));
  }
  std::string log() {
    const std::lock_guard lock(m_mutex);
    std::string all;
    for (const std::string& line : m_log) all += line + "\n";
    return all;
  }
  // Waits for `more` queries past the `seen` ones.
  bool queriesPast(std::size_t seen, std::size_t more = 1) {
    return eventually([&] { return m_upstream.queries().size() >= seen + more; },
                      std::chrono::seconds(10));
  }

  TempFolder m_folder;
  FakeUpstream m_upstream{m_folder, false};
  RelayOptions m_options = [] {
    RelayOptions o;
    o.upstream.baseUrl.clear();  // the fake's, unless a case sets one
    o.pace.window = std::chrono::milliseconds(300);
    o.pace.firstBackoff = std::chrono::milliseconds(100);
    o.pace.maxBackoff = std::chrono::milliseconds(400);
    o.refresh = std::chrono::milliseconds(50);
    o.offHoursRefresh = std::chrono::milliseconds(50);
    o.closedDayRefresh = std::chrono::milliseconds(50);
    return o;
  }();
  std::atomic<std::chrono::system_clock::duration> m_wall{
      taipeiAt(std::chrono::year_month_day(std::chrono::year(2026) / 1 / 14),
               std::chrono::hours(10))
          .time_since_epoch()};
  int m_wake[2] = {-1, -1};
  std::mutex m_mutex;
  std::vector<std::string> m_log;
  std::unique_ptr<Relay> m_relay;
};

}  // namespace twticker::relay::testing_support
