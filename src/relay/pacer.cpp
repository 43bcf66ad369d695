// When the relay may ask the service next.
#include "relay/pacer.h"

#include <algorithm>

namespace twticker::relay {

void Pacer::sent(Clock::time_point at) {
  m_recent.push_back(at);
  while (m_recent.size() > m_limits.maxInWindow) m_recent.pop_front();
}

void Pacer::landed(Clock::time_point at) {
  if (!m_recent.empty()) m_recent.back() = std::max(m_recent.back(), at);
}

void Pacer::succeeded() {
  m_failures = 0;
  m_backoff = milliseconds(0);
  m_blockedBackoff = milliseconds(0);
}

void Pacer::blocked(Clock::time_point at) {
  m_blockedBackoff = m_blockedBackoff.count() == 0
                         ? m_limits.blockedBackoff
                         : std::min(m_blockedBackoff * 2, m_limits.maxBlockedBackoff);
  m_backoff = m_blockedBackoff;
  ++m_failures;
  m_retryAt = at + m_backoff;
}

void Pacer::failed(Clock::time_point at) {
  m_backoff =
      m_failures == 0 ? m_limits.firstBackoff : std::min(m_backoff * 2, m_limits.maxBackoff);
  m_backoff = std::max(m_backoff, m_blockedBackoff);
  ++m_failures;
  m_retryAt = at + m_backoff;
}

Clock::time_point Pacer::windowAllows(Clock::time_point now, bool spread) const {
  if (m_limits.maxInWindow == 0) return Clock::time_point::max();
  Clock::time_point allowed = now;
  if (spread && m_limits.spread && !m_recent.empty()) {
    const auto gap = m_limits.window / static_cast<milliseconds::rep>(m_limits.maxInWindow);
    allowed = std::max(allowed, m_recent.back() + gap);
  }
  if (m_recent.size() < m_limits.maxInWindow) return allowed;
  return std::max(allowed, m_recent.front() + m_limits.window);
}

Clock::time_point Pacer::nextRequest(Clock::time_point now, Clock::time_point wanted,
                                     bool spread) const {
  return std::max(m_failures > 0 ? m_retryAt : wanted, windowAllows(now, spread));
}

}  // namespace twticker::relay
