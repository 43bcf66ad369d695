// Where the relay gets the holiday schedule: the exchange's open-data list, fetched at most once a
// day and kept in a cache folder, so that a restart on the same day asks nobody.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/line_writer.h"
#include "relay/calendar.h"

namespace twticker::relay {

struct CalendarOptions {
  std::string url;       // empty: no list, weekends alone
  std::string cacheDir;  // empty: no cache
  std::string caFile;    // a CA to trust besides the system's
  std::chrono::milliseconds timeout{10000};
};

// The cache folder: $XDG_CACHE_HOME/quote-relay, else ~/.cache/quote-relay; empty without either.
std::string defaultCacheDir();

// A fetch of a URL: the body, or none with why.
struct CalendarFetch {
  std::optional<std::string> body;
  std::string error;
};
using CalendarFetcher = std::function<CalendarFetch(const std::string& url)>;

class CalendarSource {
 public:
  // `fetcher` replaces the HTTP(S) fetch in tests; every line of the log goes once to `logger`.
  CalendarSource(CalendarOptions options, LineWriter logger, CalendarFetcher fetcher = nullptr);

  // Whether the list has not been looked for on `today` yet.
  bool due(std::chrono::sys_days today) const { return m_lastLook != today; }
  // The list for `today`: the cache's when it was fetched today, else a fresh one (cached), else
  // the cache's of an earlier day; none when there is none (weekends alone, said once).
  std::optional<HolidayList> load(std::chrono::sys_days today);
  // Ends a fetch on its way at once (from another thread).
  void abort() { m_abort = true; }

 private:
  CalendarFetch fetch(const std::string& url);
  std::optional<HolidayList> read(const std::string& body, const std::string& from);
  void logOnce(const std::string& line);

  CalendarOptions m_options;
  LineWriter m_logger;
  CalendarFetcher m_fetcher;
  std::optional<std::chrono::sys_days> m_lastLook;
  std::set<std::string> m_logged;
  std::atomic<bool> m_abort{false};
};

}  // namespace twticker::relay
