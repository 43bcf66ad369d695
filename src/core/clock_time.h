// A time of a day as the pages and the exchange's service write it: "13:30:05", or "13:30".
#pragma once

#include <optional>
#include <string_view>

namespace twticker {

struct ClockTime {
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59; 0 when the text gave none
  bool operator==(const ClockTime&) const = default;
};

enum class ClockSeconds { Required, Optional };

// "HH:MM:SS" (or, with ClockSeconds::Optional, "HH:MM" too), two digits each; none for anything
// else (hour 24, minute 60, a missing colon, a byte more). No byte past the text's length is read.
std::optional<ClockTime> parseClockTime(std::string_view text, ClockSeconds seconds);

// "13:30:05" when it is a time of a day; "99:99:99" and anything else are none.
inline bool isClockTime(std::string_view text) {
  return parseClockTime(text, ClockSeconds::Required).has_value();
}

}  // namespace twticker
