// The holiday schedule fetched over HTTP(S) with libcurl, bounded, and kept in the cache folder.
#include "relay/calendar_source.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "relay/curl_setup.h"

namespace twticker::relay {
namespace {

using namespace std::chrono;

// Different lines logged once each; past this many the rest are dropped (a day's worth is two).
constexpr std::size_t kMaxLoggedLines = 64;
// The cache file: the day it was fetched ("20260114") on its first line, then the list.
constexpr std::string_view kCacheFile = "holidays.json";

struct Sink {
  std::string body;
  bool tooLarge = false;
  const std::atomic<bool>* abort = nullptr;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t bytes = size * count;
  if (sink->body.size() + bytes > kMaxCalendarBytes) {
    sink->tooLarge = true;
    return 0;
  }
  sink->body.append(data, bytes);
  return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Sink*>(user)->abort->load() ? 1 : 0;
}

std::string dayText(sys_days day) {
  const year_month_day ymd(day);
  const int value = static_cast<int>(ymd.year()) * 10000 +
                    static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
                    static_cast<int>(static_cast<unsigned>(ymd.day()));
  return std::to_string(value);
}

// The cache file's text, at most `limit` bytes; none when it is missing or unreadable. Opened
// without blocking and read only when it is a regular file: a FIFO or a device there would hold
// the worker for good. `why` says what else was there.
std::optional<std::string> readRegularFile(const std::string& path, std::size_t limit,
                                           std::string& why) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    why = "not a regular file";
    close(fd);
    return std::nullopt;
  }
  std::string text(limit, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  text.resize(got);
  return text;
}

// The cache file's day and list; none when it is missing, unreadable or too large.
std::optional<std::pair<std::string, std::string>> readCache(const std::string& path,
                                                             std::string& why) {
  const auto text = readRegularFile(path, kMaxCalendarBytes + 16, why);
  if (!text) return std::nullopt;
  const std::size_t newline = text->find('\n');
  if (newline != 8 || text->size() > kMaxCalendarBytes + 9) return std::nullopt;
  return std::pair(text->substr(0, 8), text->substr(9));
}

bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Written into a fresh file of its own beside it (mkstemp: never through a link or file planted
// there) and renamed, so that a reader never sees half a file.
bool writeCache(const std::string& dir, const std::string& day, const std::string& body) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) return false;
  const std::string path = dir + "/" + std::string(kCacheFile);
  std::string temporary = path + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = writeAll(fd, day + "\n" + body);
  const bool closed = close(fd) == 0;
  if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

}  // namespace

std::string defaultCacheDir() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/') {
    return std::string(cache) + "/quote-relay";
  }
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    return std::string(home) + "/.cache/quote-relay";
  }
  return {};
}

CalendarSource::CalendarSource(CalendarOptions options, LineWriter logger, CalendarFetcher fetcher)
    : m_options(std::move(options)), m_logger(std::move(logger)), m_fetcher(std::move(fetcher)) {}

void CalendarSource::logOnce(const std::string& line) {
  if (m_logged.contains(line) || m_logged.size() >= kMaxLoggedLines) return;
  m_logged.insert(line);
  if (m_logger) m_logger(line);
}

std::optional<HolidayList> CalendarSource::read(const std::string& body, const std::string& from) {
  ParsedHolidays parsed = parseHolidaySchedule(body);
  if (!parsed.list) logOnce("holiday list " + from + " ignored: " + parsed.error);
  return std::move(parsed.list);
}

std::optional<HolidayList> CalendarSource::load(sys_days today) {
  m_lastLook = today;
  if (m_options.url.empty()) {
    logOnce("no holiday list: closed days are weekends alone");
    return std::nullopt;
  }
  const std::string day = dayText(today);
  const std::string cachePath = m_options.cacheDir.empty()
                                    ? std::string()
                                    : m_options.cacheDir + "/" + std::string(kCacheFile);
  std::string unreadable;
  const auto cached = cachePath.empty() ? std::nullopt : readCache(cachePath, unreadable);
  if (!unreadable.empty()) logOnce("holiday list: " + cachePath + " ignored: " + unreadable);
  if (cached && cached->first == day) {
    if (auto list = read(cached->second, "in " + cachePath)) return list;
  }
  const CalendarFetch fetched = m_fetcher ? m_fetcher(m_options.url) : fetch(m_options.url);
  if (fetched.body) {
    if (auto list = read(*fetched.body, "from " + m_options.url)) {
      if (!cachePath.empty() && !writeCache(m_options.cacheDir, day, *fetched.body)) {
        logOnce("holiday list: cannot write " + cachePath);
      }
      return list;
    }
  } else {
    logOnce("holiday list: " + m_options.url + ": " + fetched.error);
  }
  if (cached && cached->first != day) {
    if (auto list = read(cached->second, "in " + cachePath)) {
      logOnce("holiday list: going by the one fetched on " + cached->first);
      return list;
    }
  }
  logOnce("no holiday list: closed days are weekends alone until one is read");
  return std::nullopt;
}

CalendarFetch CalendarSource::fetch(const std::string& url) {
  CURL* curl = curl_easy_init();
  if (!curl) return {std::nullopt, "libcurl gave no handle"};
  Sink sink;
  sink.abort = &m_abort;
  char errorText[CURL_ERROR_SIZE] = "";
  const long timeout = static_cast<long>(m_options.timeout.count());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  setUpCurl(curl, m_options.caFile, timeout, static_cast<curl_off_t>(kMaxCalendarBytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    return {std::nullopt, "over " + std::to_string(kMaxCalendarBytes) + " bytes"};
  }
  if (code != CURLE_OK) {
    std::string why = curl_easy_strerror(code);
    if (errorText[0] != '\0') why += std::string(": ") + errorText;
    return {std::nullopt, why};
  }
  if (status != 200) return {std::nullopt, "HTTP status " + std::to_string(status)};
  return {std::move(sink.body), {}};
}

}  // namespace twticker::relay
