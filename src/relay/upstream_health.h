// The relay's view of the exchange's service: the session it holds, whether the service answers
// (and why not), and the run of resets and time-outs that may mean a block.
#pragma once

#include <chrono>
#include <string_view>
#include <utility>

namespace twticker::relay {

class UpstreamHealth {
 public:
  using Clock = std::chrono::steady_clock;

  enum class Session {
    None,    // none held, none wanted: the service answers without one
    Wanted,  // the service has wanted one: the session page before the next query
    Held,    // its cookies are held and a query has used them
    Fresh,   // its cookies are held and no query has used them yet
  };

  Session session() const { return m_session; }
  bool holdsSession() const { return m_session == Session::Held || m_session == Session::Fresh; }
  // The session page was read: its cookies go with the next query.
  void sessionTaken() { m_session = Session::Fresh; }
  // A query goes on the session; whether it was the first on it.
  bool sessionUsed() {
    const bool fresh = m_session == Session::Fresh;
    if (fresh) m_session = Session::Held;
    return fresh;
  }
  // The service wants a (new) session.
  void sessionWanted() { m_session = Session::Wanted; }
  // After a fault the cookies go; a service that has wanted a session gets a new one.
  void sessionDropped() {
    if (m_session != Session::None) m_session = Session::Wanted;
  }

  bool failing() const { return !m_reason.empty(); }
  // While failing: why, as the pages say it (a kReason* id of the page's form).
  std::string_view reason() const { return m_reason; }
  // A good answer; whether the service was failing until now.
  bool answered() {
    const bool wasFailing = failing();
    m_reason = {};
    m_blockTold = false;
    return wasFailing;
  }
  // `reason` is never empty.
  void failed(std::string_view reason) { m_reason = reason; }
  // Whether a block is to be told now: once until the next good answer.
  bool tellBlock() { return !std::exchange(m_blockTold, true); }

  // Any answer, or a failure of another kind, ends the run of resets and time-outs.
  void endRefusalRun() { m_refusals = 0; }
  // A reset or time-out at `now`; the run's length and how long it has lasted.
  std::pair<int, Clock::duration> addRefusal(Clock::time_point now) {
    if (m_refusals++ == 0) m_firstRefusal = now;
    return {m_refusals, now - m_firstRefusal};
  }

 private:
  Session m_session = Session::None;
  std::string_view m_reason;         // empty while the service answers
  bool m_blockTold = false;          // since the last good answer
  int m_refusals = 0;                // resets and time-outs, with nothing else between them
  Clock::time_point m_firstRefusal;  // of that run
};

}  // namespace twticker::relay
