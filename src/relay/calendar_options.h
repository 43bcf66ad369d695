// quote-relay's options for its calendar and clock: the holiday schedule, its cache, and a
// starting time for tests.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "relay/relay.h"

namespace twticker::relay {

// Applies --calendar-url, --cache-dir or --start-time: an error, or empty; none when `name` is
// none of them.
std::optional<std::string> applyCalendarOption(RelayOptions& options, const std::string& name,
                                               const std::string& value);

// "20260114T102000" (Taipei time) as a moment; none when it is no possible time.
std::optional<std::chrono::system_clock::time_point> parseTaipeiTime(const std::string& text);

}  // namespace twticker::relay
