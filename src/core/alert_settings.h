// The [Alerts] section of set.ini: price bands per stock code and the day's move for every line.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/profile.h"
#include "core/quote_numbers.h"

namespace twticker {

// A user's set.ini lists a handful of codes; the bounds keep a file of junk from turning into as
// many watched codes or as many lines on stderr.
inline constexpr std::size_t kMaxAlertCodes = 100;
inline constexpr std::size_t kMaxAlertMessages = 20;
// Longest stock code an entry may name; the exchange's longest are six bytes.
inline constexpr std::size_t kMaxAlertCodeBytes = 16;
// Thresholds beyond any price a five-byte line can show are no thresholds; a move of 1000 % or
// more cannot happen within a day's limits.
inline constexpr int kMaxPriceWholeDigits = 7;
inline constexpr int kMaxMoveWholeDigits = 3;

// CODE=LOW,HIGH: at or below LOW, at or above HIGH; either side may be left empty.
struct PriceBand {
  std::optional<Decimal> low;
  std::optional<Decimal> high;
  bool operator==(const PriceBand&) const = default;
};

struct AlertSettings {
  bool enabled = false;                    // set.ini has an [Alerts] section
  std::map<std::string, PriceBand> bands;  // by code, ASCII letters in lower case
  std::optional<Decimal> movePercent;      // Move=N: a day's move of N % either way, any line
  bool limitAlerts = false;                // Limit=1: a line reaching or leaving 漲停 or 跌停
  bool haltAlerts = false;                 // Halt=1: a line halted (暫停) or trading again
  // DayGain=N: today's change of all holdings reaching N % (N < 0: a loss) of their value.
  std::optional<Decimal> dayGainPercent;
};

struct AlertSettingsRead {
  AlertSettings settings;
  // One line for each malformed entry, to be written to stderr at start; ends in a line that
  // counts the rest when there are more than kMaxAlertMessages.
  std::vector<std::string> messages;
};

AlertSettingsRead readAlertSettings(const Profile& profile);

// Whether `code` can be alerted on: 1 to 16 ASCII letters and digits. Other codes are no keys of
// [Alerts], and lines polled for them never notify, so no alert's text carries anything else.
bool isAlertCode(std::string_view code);

// A stock code as the [Alerts] keys are matched: ASCII letters in lower case.
std::string alertCodeKey(std::string_view code);

}  // namespace twticker
