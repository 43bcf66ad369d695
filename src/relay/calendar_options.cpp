// quote-relay's options for its calendar and clock.
#include "relay/calendar_options.h"

#include "relay/state_fields.h"

namespace twticker::relay {

std::optional<std::chrono::system_clock::time_point> parseTaipeiTime(const std::string& text) {
  if (text.size() != 15 || text[8] != 'T') return std::nullopt;
  const auto day = dayOf(text.substr(0, 8));
  const std::string clock = text.substr(9, 2) + ":" + text.substr(11, 2) + ":" + text.substr(13, 2);
  if (!day || !isClockTime(clock)) return std::nullopt;
  const int seconds = std::stoi(text.substr(9, 2)) * 3600 + std::stoi(text.substr(11, 2)) * 60 +
                      std::stoi(text.substr(13, 2));
  return std::chrono::system_clock::time_point(*day) + std::chrono::seconds(seconds) -
         std::chrono::hours(8);
}

std::optional<std::string> applyCalendarOption(RelayOptions& options, const std::string& name,
                                               const std::string& value) {
  if (name == "--calendar-url") {
    if (!value.empty() && !value.starts_with("http://") && !value.starts_with("https://")) {
      return "--calendar-url wants an http:// or https:// URL or nothing, not \"" + value + "\"";
    }
    options.calendar.url = value;
  } else if (name == "--cache-dir") {
    options.calendar.cacheDir = value;
  } else if (name == "--start-time") {
    const auto start = parseTaipeiTime(value);
    if (!start) return "--start-time wants a Taipei time as YYYYMMDDTHHMMSS, not \"" + value + "\"";
    const auto launched = std::chrono::system_clock::now();
    options.wallClock = [start = *start, launched] {
      return start + (std::chrono::system_clock::now() - launched);
    };
  } else {
    return std::nullopt;
  }
  return std::string();
}

}  // namespace twticker::relay
