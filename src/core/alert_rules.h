// When a quote line notifies: its price against the code's band, its day's move against Move=N,
// once on reaching a threshold and again only after it has been back inside.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/alert_settings.h"
#include "core/quote_numbers.h"
#include "page_form/quote_state.h"

namespace twticker {

// Codes whose crossings are remembered at once: the six slots' and those the query slot had
// lately. Past this, the code seen longest ago is forgotten (it notifies afresh when it is back).
inline constexpr std::size_t kMaxWatchedCodes = 32;

// The day's move of a line: its signed change against the previous close (price - change).
struct DayMove {
  Decimal change = 0;
  Decimal previousClose = 0;
};

// None without a price and a signed change, or when they give no previous close above 0.
std::optional<DayMove> dayMove(const QuoteNumbers& numbers);

// Whether the move's size is `percent` or more, in exact arithmetic.
bool moveReaches(const DayMove& move, Decimal percent);

// The move's size in tenths of a percent, rounded to the nearest (half away from zero).
std::int64_t moveTenthsOfPercent(const DayMove& move);

// The first four are thresholds of the price and the day's move; the rest are the states a page
// gives a line (Limit=1, Halt=1).
enum class AlertKind {
  AtOrBelow,
  AtOrAbove,
  UpToday,
  DownToday,
  AtLimitUp,
  AtLimitDown,
  OffLimit,
  Halted,
  TradingAgain,
};
inline constexpr std::size_t kAlertKindCount = 4;  // the thresholds

struct Alert {
  AlertKind kind = AlertKind::AtOrAbove;
  std::string code;  // as the slot shows it
  // AtOrBelow, AtOrAbove: the threshold reached; UpToday, DownToday: the move in tenths of a
  // percent.
  std::int64_t amount = 0;
  bool operator==(const Alert&) const = default;
};

class AlertWatch {
 public:
  explicit AlertWatch(AlertSettings settings);

  // One line just written for `code`: what it has newly reached, in AlertKind order. A line
  // whose price or change cannot be read leaves what is remembered as it was.
  std::vector<Alert> observe(std::string_view code, const QuoteNumbers& numbers);

  // The state the page gave a line just written for `code`: with Limit=1, reaching 漲停 or 跌停
  // and leaving it; with Halt=1, a halt and trading again. A stale line says nothing new.
  std::vector<Alert> observeState(std::string_view code, QuoteState state);

 private:
  struct CodeState {
    std::array<bool, kAlertKindCount> beyond{};  // notified, and not back inside since
    QuoteState lastState = QuoteState::Normal;   // the last state known (never Stale)
    std::uint64_t lastSeen = 0;
  };
  CodeState& stateOf(const std::string& key);

  AlertSettings m_settings;
  std::map<std::string, CodeState> m_states;  // by alertCodeKey
  std::uint64_t m_observations = 0;
};

}  // namespace twticker
