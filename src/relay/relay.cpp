// The relay: pages from the cache for the server's thread, the service's answers from a worker.
#include "relay/relay.h"

#include <unistd.h>

#include "page_form/page_form.h"
#include "relay/codes.h"
#include "relay/log_text.h"
#include "relay/market_hours.h"
#include "relay/quote_state_rules.h"
#include "relay/relay_pages.h"

namespace twticker::relay {
namespace {

using Session = UpstreamHealth::Session;

std::int64_t epochMilliseconds() {
  return std::chrono::duration_cast<milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Resets and time-outs in a row that say the service is blocking the relay, when they have gone
// on for the blockedAfter time too.
constexpr int kRefusalsMeaningBlocked = 3;

}  // namespace

Relay::Relay(RelayOptions options, LineWriter logger)
    : m_options(std::move(options)),
      m_logger(std::move(logger)),
      m_upstream(m_options.upstream),
      m_book(m_options.expiry, m_options.recheck, m_logger),
      m_pacer(m_options.pace),
      m_calendarSource(m_options.calendar, m_logger),
      // The day's record lives beside the holiday schedule.
      m_dayCache(m_options.calendar.cacheDir, m_logger) {
  const auto now = Clock::now();
  for (const std::string& code : m_options.preload) m_book.request(code, now);
  startRecordDay();
}

Relay::~Relay() { stop(); }

void Relay::start(int wakeFd) {
  m_wakeFd = wakeFd;
  m_worker = std::thread([this] { work(); });
}

bool Relay::stop(milliseconds limit) {
  std::unique_lock lock(m_mutex);
  m_stopping = true;
  m_upstream.abort();
  m_calendarSource.abort();
  m_workerWake.notify_all();
  if (!m_worker.joinable()) return true;
  const bool ended = m_workerEnded.wait_for(lock, limit, [this] { return m_workerDone; });
  lock.unlock();
  if (!ended) {
    m_worker.detach();
    return false;
  }
  m_worker.join();
  lock.lock();
  m_dayCache.save(m_dayBook, std::nullopt);  // an idle exit or a stop loses nothing
  return true;
}

bool Relay::ready(const site::Request& request) {
  // Only a request the site answers with a page makes a code watched.
  if (request.method != "GET" && request.method != "HEAD") return true;
  const std::string_view path = site::pathOf(request.target);
  const auto now = Clock::now();
  const std::lock_guard lock(m_mutex);
  bool waiting = false;
  if (path == kHomePath || path == kHomeFilePath) {
    m_book.requestIndex(now);
    waiting = m_book.indexWaiting();
  } else if (path == kQuotePagePath) {
    const std::string code = site::queryValue(request.target, kCodeQueryKey).value_or("");
    waiting = m_book.request(code, now) == CodeState::Waiting;
  } else {
    return true;
  }
  m_workerWake.notify_all();
  return !waiting || m_health.failing();
}

site::Response Relay::answer(const site::Request& request) const {
  return site::answer(request, *this);
}

std::string Relay::home() const {
  const std::lock_guard lock(m_mutex);
  return homePageOf(m_book, m_health.failing(), momentNow().market);
}

std::string Relay::quote(std::string_view code) const {
  const std::lock_guard lock(m_mutex);
  const PageMoment moment = momentNow();
  return quotePageOf(m_book, code, m_health.failing(), &moment);
}

ServiceTrouble Relay::troubleNow() const {
  ServiceTrouble trouble;
  if (!m_health.failing()) return trouble;
  trouble.reason = m_health.reason();
  if (trouble.reason == kReasonBlocked && m_pacer.backingOff()) {
    // Whole minutes, rounded up: "asked again in 1 minute" until the try.
    const auto left = std::max(m_pacer.retryAt() - Clock::now(), Clock::duration::zero());
    trouble.waitMinutes = static_cast<int>(std::min<std::int64_t>(
        std::chrono::ceil<std::chrono::minutes>(left).count(), kMaxWaitMinutes));
  }
  if (m_lastGoodWall) trouble.lastGood = taipeiClockText(*m_lastGoodWall);
  return trouble;
}

PageMoment Relay::momentNow() const {
  const TaipeiTime taipei = taipeiTime(m_options.wallClock());
  const bool closed = m_days.closed(std::chrono::sys_days(taipei.day));
  return {taipei.second,
          marketStateAt(taipei.second, closed),
          Clock::now(),
          m_options.staleAfter,
          std::chrono::sys_days(taipei.day),
          [this](std::chrono::sys_days day) { return m_days.closed(day); },
          troubleNow()};
}

AnswerMoment Relay::answerMoment() const {
  const TaipeiTime taipei = taipeiTime(m_options.wallClock());
  const auto& day = taipei.day;
  const int number = static_cast<int>(day.year()) * 10000 +
                     static_cast<int>(static_cast<unsigned>(day.month())) * 100 +
                     static_cast<int>(static_cast<unsigned>(day.day()));
  return {std::to_string(number), taipei.second};
}

void Relay::work() {
  std::unique_lock lock(m_mutex);
  while (!m_stopping) {
    try {
      step(lock);
    } catch (const std::exception& e) {
      if (!lock.owns_lock()) lock.lock();
      fault(e.what(), Clock::now(), kReasonRefused);
    }
  }
  m_workerDone = true;
  m_workerEnded.notify_all();
}

milliseconds Relay::refreshNow() {
  const auto wall = m_options.wallClock();
  const DayPart part = dayPartAt(wall, m_days.closed(std::chrono::sys_days(taipeiTime(wall).day)));
  const milliseconds refresh = part == DayPart::Trading    ? m_options.refresh
                               : part == DayPart::OffHours ? m_options.offHoursRefresh
                                                           : m_options.closedDayRefresh;
  if (part != m_dayPart) {
    const char* what = part == DayPart::Trading    ? "trading hours"
                       : part == DayPart::OffHours ? "outside trading hours"
                                                   : "a closed day";
    m_logger(std::string(what) + ": quotes refreshed every " + std::to_string(refresh.count()) +
             " ms");
    m_dayPart = part;
  }
  return refresh;
}

void Relay::step(std::unique_lock<std::mutex>& lock) {
  loadCalendarIfDue(lock);
  if (m_stopping) return;
  const auto now = Clock::now();
  if (!m_book.dropExpired(now)) {
    m_workerWake.wait(lock);  // nothing watched: idle until a client asks
    return;
  }
  // The session page the service asked for, and the query again on it, follow at once.
  const auto session = m_health.session();
  const bool sessionSteps = session == Session::Wanted || session == Session::Fresh;
  const Clock::time_point wanted = sessionSteps ? now : m_book.nextDue(now, refreshNow());
  const Clock::time_point due = m_pacer.nextRequest(now, wanted, !sessionSteps);
  if (due > now) {
    if (due == Clock::time_point::max()) {
      m_workerWake.wait(lock);
    } else {
      // Wakes now and then to look at the clock: the refresh changes with the time of day.
      m_workerWake.wait_until(lock, std::min(due, now + m_options.clockLook));
    }
    return;
  }
  if (session == Session::Wanted) {
    fetchCookies(lock);
  } else if (!sessionSteps && indexSeriesDue()) {
    fetchIndexSeries(lock);
  } else {
    runQuery(lock);
  }
}

void Relay::fetchCookies(std::unique_lock<std::mutex>& lock) {
  m_pacer.sent(Clock::now());
  lock.unlock();
  const Fetched page = m_upstream.fetchCookies();
  lock.lock();
  m_pacer.landed(Clock::now());
  if (m_stopping) return;
  if (!page.ok) return failedFetch(page, "session page: " + page.error, Clock::now());
  m_health.sessionTaken();
}

void Relay::runQuery(std::unique_lock<std::mutex>& lock) {
  const BookQuery query = m_book.nextQuery(Clock::now());
  const bool freshCookies = m_health.sessionUsed();
  m_pacer.sent(Clock::now());
  lock.unlock();
  const Fetched fetched = m_upstream.query(query.channels, epochMilliseconds());
  const MisAnswer answer = fetched.ok ? parseMisAnswer(fetched.body, answerMoment()) : MisAnswer{};
  lock.lock();
  m_pacer.landed(Clock::now());
  if (m_stopping) return;
  if (!fetched.ok) return failedFetch(fetched, fetched.error, Clock::now());
  m_health.endRefusalRun();
  if (answer.cookiesLost && !freshCookies) {
    // The service wants a session, or no longer knows ours: the session page at once, within
    // the window, then the query again.
    m_logger(m_health.holdsSession()
                 ? "upstream: the session was lost (rtcode 9999); taking a new one"
                 : "upstream: the service wants a session (rtcode 9999); taking one");
    m_health.sessionWanted();
    m_upstream.dropCookies();
    return;
  }
  if (!answer.error.empty()) return fault(answer.error, Clock::now(), kReasonRefused);
  // Without the index the answer was cut short: it says nothing of the codes it lacks.
  if (!answer.indexPresent) {
    return fault("an answer without the market index", Clock::now(), kReasonRefused);
  }
  logDropped(answer.dropped);
  checkStateFields(answer);
  m_book.apply(answer, query.codes, Clock::now(), m_options.wallClock());
  m_pacer.succeeded();
  if (m_health.answered()) m_logger("upstream answers again");
  m_lastGoodWall = m_options.wallClock();
  recordDay(lock, answer, query.codes);
  wakeServer();
}

void Relay::loadCalendarIfDue(std::unique_lock<std::mutex>& lock) {
  const auto today = std::chrono::sys_days(taipeiTime(m_options.wallClock()).day);
  // The first answers go first: a slow schedule holds up no page.
  if (!m_calendarSource.due(today) || (m_book.anyWaiting() && !m_health.failing())) return;
  lock.unlock();
  std::optional<HolidayList> list = m_calendarSource.load(today);
  lock.lock();
  if (list) m_days.setList(std::move(list));
}

void Relay::checkStateFields(const MisAnswer& answer) {
  // One line per field the first time it is malformed: a few keys at most.
  for (const MisQuote& q : answer.quotes) {
    for (const std::string& key : q.stateFields.ignored) {
      if (!m_ignoredFieldsLogged.insert(key).second) continue;
      m_logger("upstream: a malformed \"" + key + "\" (of " +
               (isClientCode(q.code) ? q.code : std::string("an entry")) +
               ") ignored; such fields are ignored from now on without a word");
    }
    if (q.code == kIndexCode && q.exchange == "tse") {
      const TaipeiTime taipei = taipeiTime(m_options.wallClock());
      const DateVerdict verdict =
          m_days.checkQuoteDate(q.date, std::chrono::sys_days(taipei.day), taipei.second);
      if (verdict == DateVerdict::Closed) {
        m_logger("upstream: the quote date " + q.date +
                 " is not today's, answer after answer: the market is closed for the rest of "
                 "the day");
      } else if (verdict == DateVerdict::Reopened) {
        m_logger("upstream: the quote date is today's: the market trades today after all");
      }
    }
  }
}

void Relay::logDropped(const std::vector<DroppedEntry>& dropped) {
  // A few reasons are enough to see what is wrong; the same ones again are not logged.
  constexpr std::size_t kShown = 5;
  std::string text;
  for (std::size_t i = 0; i < dropped.size() && i < kShown; ++i) {
    const std::string& code = dropped[i].code;
    text += (i ? "; " : "") + (isClientCode(code) ? code : std::string("an entry")) + ": " +
            dropped[i].why;
  }
  if (dropped.size() > kShown) text += "; and " + std::to_string(dropped.size() - kShown) + " more";
  if (text == m_lastDropped) return;
  m_lastDropped = text;
  if (!text.empty()) {
    m_logger("upstream: " + std::to_string(dropped.size()) + " entries dropped (" + text + ")");
  }
}

std::string Relay::servingWords() const {
  return m_book.anyQuote() ? "serving the last good quotes" : "no good quotes to serve yet";
}

void Relay::fault(const std::string& what, Clock::time_point at, std::string_view reason,
                  std::string_view blockSign) {
  const bool blocked = !blockSign.empty();
  if (blocked) {
    // A blocked client that keeps knocking stays blocked: ask again seldom, and say so once.
    m_pacer.blocked(at);
  } else {
    m_pacer.failed(at);
  }
  m_health.failed(blocked ? kReasonBlocked : reason);
  // A service that has wanted a session gets a new one before the next query, as after a fault
  // it may no longer know the old one; one that answers without a session is asked without.
  m_health.sessionDropped();
  m_upstream.dropCookies();
  const std::string retry = std::to_string(m_pacer.backoff().count()) + " ms";
  if (!blocked) {
    m_logger("upstream: " + printable(what) + "; " + servingWords() + ", next try in " + retry);
  } else if (m_health.tellBlock()) {
    m_logger("upstream: the service seems to block this relay (" + std::string(blockSign) + "; " +
             printable(what) + "); " + servingWords() + ", asking again in " + retry +
             " and ever more seldom");
  }
  wakeServer();
}

std::string Relay::blockSign(const Fetched& fetched) {
  if (fetched.refusal == Refusal::RedirectedAway) return "sent to another host";
  if (fetched.refusal != Refusal::Reset && fetched.refusal != Refusal::TimedOut) {
    m_health.endRefusalRun();
    return {};
  }
  const auto [refusals, lasted] = m_health.addRefusal(Clock::now());
  if (refusals < kRefusalsMeaningBlocked || lasted < m_options.blockedAfter) return {};
  return std::to_string(refusals) + " resets or time-outs in a row over " +
         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(lasted).count()) + " s";
}

void Relay::failedFetch(const Fetched& fetched, const std::string& what, Clock::time_point at) {
  const std::string sign = blockSign(fetched);
  fault(what, at, fetched.answered ? kReasonRefused : kReasonUnreachable, sign);
}

void Relay::wakeServer() const {
  if (m_wakeFd < 0) return;
  const char byte = 'w';
  [[maybe_unused]] const ssize_t n = write(m_wakeFd, &byte, 1);  // a full pipe wakes it anyway
}

}  // namespace twticker::relay
