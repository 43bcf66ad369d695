// The day's record in the cache folder.
#include "relay/day_cache.h"

#include <filesystem>
#include <fstream>

namespace twticker::relay {
namespace {

// Different lines logged once each; a day's worth is a few.
constexpr std::size_t kMaxLoggedLines = 64;

}  // namespace

DayCache::DayCache(std::string dir, LineWriter logger)
    : m_dir(std::move(dir)),
      m_path(m_dir.empty() ? std::string() : m_dir + "/" + std::string(kDayCacheFile)),
      m_logger(std::move(logger)) {}

void DayCache::logOnce(const std::string& line) {
  if (m_logged.size() >= kMaxLoggedLines || !m_logged.insert(line).second) return;
  if (m_logger) m_logger(line);
}

void DayCache::load(DayBook& book) {
  if (m_path.empty()) return;
  std::ifstream in(m_path, std::ios::binary);
  if (!in) return;  // none yet
  std::string text(kMaxDayCacheBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  std::string why;
  if (book.loadCache(text, why)) {
    logOnce("the day's record of " + book.date() + " read from " + m_path + " (" +
            std::to_string(book.codeCount()) + " codes, " + std::to_string(book.pointCount()) +
            " points)");
  } else {
    logOnce(m_path + ": " + why + ", ignored; the day's record starts empty");
  }
}

bool DayCache::due(const DayBook& book, std::optional<Clock::time_point> now) const {
  if (m_path.empty() || !book.changedSinceSaved()) return false;
  return !now || !m_lastSaved || *now - *m_lastSaved >= kDaySaveInterval;
}

void DayCache::write(const std::string& text, std::optional<Clock::time_point> now) {
  if (now) m_lastSaved = *now;
  std::error_code error;
  std::filesystem::create_directories(m_dir, error);
  const std::string temporary = m_path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush())
      return logOnce(temporary + ": cannot be written; the day's record is not kept");
  }
  std::filesystem::rename(temporary, m_path, error);
  if (error) logOnce(m_path + ": " + error.message() + "; the day's record is not kept");
}

}  // namespace twticker::relay
