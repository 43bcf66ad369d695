// The one reader of a time of a day.
#include "core/clock_time.h"

namespace twticker {
namespace {

// The two digits at `at` as a number below `below`; none for anything else.
std::optional<int> twoDigitsBelow(std::string_view t, std::size_t at, int below) {
  const char a = t[at];
  const char b = t[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
  const int value = (a - '0') * 10 + (b - '0');
  if (value >= below) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ClockTime> parseClockTime(std::string_view t, ClockSeconds seconds) {
  const bool withSeconds = t.size() == 8;
  if (!withSeconds && !(t.size() == 5 && seconds == ClockSeconds::Optional)) return std::nullopt;
  const auto hour = twoDigitsBelow(t, 0, 24);
  const auto minute = twoDigitsBelow(t, 3, 60);
  if (!hour || t[2] != ':' || !minute) return std::nullopt;
  ClockTime time{*hour, *minute, 0};
  if (withSeconds) {
    const auto second = twoDigitsBelow(t, 6, 60);
    if (t[5] != ':' || !second) return std::nullopt;
    time.second = *second;
  }
  return time;
}

}  // namespace twticker
