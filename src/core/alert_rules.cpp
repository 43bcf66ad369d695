// When a quote line notifies: thresholds reached, remembered per code until back inside.
#include "core/alert_rules.h"

#include <algorithm>
#include <utility>

namespace twticker {
namespace {

Decimal magnitude(Decimal value) { return value < 0 ? -value : value; }

constexpr std::size_t index(AlertKind kind) { return static_cast<std::size_t>(kind); }

}  // namespace

std::optional<DayMove> dayMove(const QuoteNumbers& numbers) {
  if (!numbers.price || !numbers.change) return std::nullopt;
  const Decimal previousClose = *numbers.price - *numbers.change;
  if (previousClose <= 0) return std::nullopt;
  return DayMove{*numbers.change, previousClose};
}

bool moveReaches(const DayMove& move, Decimal percent) {
  // |change| / previous close >= percent / 100, both sides scaled alike; the bounds on a line's
  // numbers and on Move keep the products far inside 64 bits.
  return magnitude(move.change) * 100 * kDecimalScale >= percent * move.previousClose;
}

std::int64_t moveTenthsOfPercent(const DayMove& move) {
  return (magnitude(move.change) * 2000 + move.previousClose) / (2 * move.previousClose);
}

AlertWatch::AlertWatch(AlertSettings settings) : m_settings(std::move(settings)) {}

AlertWatch::CodeState& AlertWatch::stateOf(const std::string& key) {
  if (const auto found = m_states.find(key); found != m_states.end()) return found->second;
  if (m_states.size() >= kMaxWatchedCodes) {
    const auto oldest = std::min_element(m_states.begin(), m_states.end(), [](auto& a, auto& b) {
      return a.second.lastSeen < b.second.lastSeen;
    });
    m_states.erase(oldest);
  }
  return m_states[key];
}

std::vector<Alert> AlertWatch::observe(std::string_view code, const QuoteNumbers& numbers) {
  std::vector<Alert> alerts;
  if (!m_settings.enabled || !isAlertCode(code)) return alerts;
  const std::string key = alertCodeKey(code);
  const auto band = m_settings.bands.find(key);
  if (band == m_settings.bands.end() && !m_settings.movePercent) return alerts;

  // Per kind: whether the line stands beyond the threshold (none: not known from this line), and
  // what the notification would report.
  std::array<std::optional<bool>, kAlertKindCount> beyond{};
  std::array<std::int64_t, kAlertKindCount> amount{};
  if (band != m_settings.bands.end() && numbers.price) {
    const PriceBand& b = band->second;
    if (b.low) {
      beyond[index(AlertKind::AtOrBelow)] = *numbers.price <= *b.low;
      amount[index(AlertKind::AtOrBelow)] = *b.low;
    }
    if (b.high) {
      beyond[index(AlertKind::AtOrAbove)] = *numbers.price >= *b.high;
      amount[index(AlertKind::AtOrAbove)] = *b.high;
    }
  }
  if (m_settings.movePercent) {
    if (const std::optional<DayMove> move = dayMove(numbers)) {
      const bool reached = moveReaches(*move, *m_settings.movePercent);
      beyond[index(AlertKind::UpToday)] = reached && move->change > 0;
      beyond[index(AlertKind::DownToday)] = reached && move->change < 0;
      amount[index(AlertKind::UpToday)] = amount[index(AlertKind::DownToday)] =
          moveTenthsOfPercent(*move);
    }
  }

  CodeState& state = stateOf(key);
  state.lastSeen = ++m_observations;
  for (std::size_t kind = 0; kind < kAlertKindCount; ++kind) {
    if (!beyond[kind]) continue;
    if (*beyond[kind] && !state.beyond[kind]) {
      alerts.push_back({static_cast<AlertKind>(kind), std::string(code), amount[kind]});
    }
    state.beyond[kind] = *beyond[kind];
  }
  return alerts;
}

std::vector<Alert> AlertWatch::observeState(std::string_view code, QuoteState state) {
  std::vector<Alert> alerts;
  if (!m_settings.enabled || !isAlertCode(code)) return alerts;
  if (!m_settings.limitAlerts && !m_settings.haltAlerts) return alerts;
  // A stale line is the last good quote again: it neither reaches nor leaves anything.
  if (state == QuoteState::Stale) return alerts;
  CodeState& remembered = stateOf(alertCodeKey(code));
  remembered.lastSeen = ++m_observations;
  const QuoteState before = std::exchange(remembered.lastState, state);
  if (before == state) return alerts;
  const auto atLimit = [](QuoteState s) {
    return s == QuoteState::LimitUp || s == QuoteState::LimitDown;
  };
  const auto add = [&](AlertKind kind) { alerts.push_back({kind, std::string(code), 0}); };
  if (m_settings.limitAlerts) {
    if (atLimit(before)) add(AlertKind::OffLimit);
    if (state == QuoteState::LimitUp) add(AlertKind::AtLimitUp);
    if (state == QuoteState::LimitDown) add(AlertKind::AtLimitDown);
  }
  if (m_settings.haltAlerts) {
    if (state == QuoteState::Halted) add(AlertKind::Halted);
    if (before == QuoteState::Halted) add(AlertKind::TradingAgain);
  }
  return alerts;
}

}  // namespace twticker
