// The day's record kept in the cache folder, so that an idle exit, a restart or a crash loses at
// most a minute of it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/line_writer.h"
#include "relay/day_book.h"
#include "relay/pacer.h"

namespace twticker::relay {

// The record is written at most this often while it grows.
inline constexpr std::chrono::seconds kDaySaveInterval{60};
inline constexpr std::string_view kDayCacheFile = "day-record.txt";

class DayCache {
 public:
  // `dir` empty: no cache. Each different line of the log goes to `logger` once.
  DayCache(std::string dir, LineWriter logger);

  // The book's day from the file when it holds that day's record; a file that is too large, not
  // ours, of another day or corrupt is ignored (and said once).
  void load(DayBook& book);
  // Whether the book is to be written now: it changed since the last write and that was
  // kDaySaveInterval ago, or at once with `now` none (at the end).
  bool due(const DayBook& book, std::optional<Clock::time_point> now) const;
  // Writes the text of the book (DayBook::cacheText()) by temporary file and rename; the writer
  // need not hold what guards the book.
  void write(const std::string& text, std::optional<Clock::time_point> now);
  void save(DayBook& book, std::optional<Clock::time_point> now) {
    if (due(book, now)) write(book.cacheText(), now);
  }

  const std::string& path() const { return m_path; }

 private:
  void logOnce(const std::string& line);

  std::string m_dir;
  std::string m_path;
  LineWriter m_logger;
  std::optional<Clock::time_point> m_lastSaved;
  std::set<std::string> m_logged;
};

}  // namespace twticker::relay
