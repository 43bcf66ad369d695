// When the relay may ask the service next: at most a few requests in any window, and an
// exponential back-off after faults.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace twticker::relay {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct PaceLimits {
  // The service blocks clients that ask more than this.
  std::size_t maxInWindow = 3;
  milliseconds window{5000};
  milliseconds firstBackoff{5000};  // after the first fault; doubles with each further one
  milliseconds maxBackoff{60000};
  // Requests at least window / maxInWindow apart rather than in a burst that spends the window:
  // a code's first answer then never waits most of a window (longer than a page is held).
  bool spread = true;
  // When the service seems to block the relay: a long wait, doubling with each further sign.
  milliseconds blockedBackoff{600000};
  milliseconds maxBlockedBackoff{3600000};
};

class Pacer {
 public:
  explicit Pacer(const PaceLimits& limits) : m_limits(limits) {}

  // Every request sent to the service, queries and session pages alike.
  void sent(Clock::time_point at);
  // The request sent last has its answer, or its fault, at `at`: it is counted from then, since
  // the service may have taken it as late as that (a slow connection set-up delays it).
  void landed(Clock::time_point at);
  // A good answer: the back-off starts over.
  void succeeded();
  // A fault: nothing more until the back-off has passed; the back-off then doubles.
  void failed(Clock::time_point at);
  // A sign of a block: nothing more until the blocked back-off has passed (it then doubles, and
  // is the least back-off of any fault until a good answer).
  void blocked(Clock::time_point at);

  // The earliest moment from `now` on at which one more request stays within the window; with
  // `spread`, also a spread's gap after the last one when the limits ask for it.
  Clock::time_point windowAllows(Clock::time_point now, bool spread = true) const;

  // When a request wanted at `wanted` may go: after a fault, when the back-off has passed
  // instead; never before the window allows. Without `spread` it may follow the last request at
  // once while the window has room (the session page the service asked for, and the query again).
  Clock::time_point nextRequest(Clock::time_point now, Clock::time_point wanted,
                                bool spread = true) const;

  milliseconds backoff() const { return m_backoff; }
  // When the back-off ends (while backingOff()).
  Clock::time_point retryAt() const { return m_retryAt; }
  bool backingOff() const { return m_failures > 0; }

 private:
  PaceLimits m_limits;
  std::deque<Clock::time_point> m_recent;  // the last maxInWindow requests
  Clock::time_point m_retryAt{};
  milliseconds m_backoff{0};
  milliseconds m_blockedBackoff{0};  // zero while no block has been seen since the last good answer
  int m_failures = 0;
};

}  // namespace twticker::relay
