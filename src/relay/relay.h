// The relay: quote pages for the ticker, made from the last good answers of the exchange's
// service, which one worker thread asks at a polite pace.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/line_writer.h"
#include "relay/calendar.h"
#include "relay/calendar_source.h"
#include "relay/day_book.h"
#include "relay/day_cache.h"
#include "relay/pacer.h"
#include "relay/quote_book.h"
#include "relay/quote_details.h"
#include "relay/quote_state_rules.h"
#include "relay/upstream.h"
#include "relay/upstream_health.h"
#include "site/site.h"

namespace twticker::relay {

using WallClock = std::function<std::chrono::system_clock::time_point()>;

struct RelayOptions {
  UpstreamOptions upstream;
  PaceLimits pace;
  milliseconds refresh{5000};              // how old a quote may grow during trading hours
  milliseconds offHoursRefresh{300000};    // and outside them, when the answers do not change
  milliseconds closedDayRefresh{1800000};  // on a closed day, after each code's first answer
  milliseconds staleAfter{kStaleAfter};    // a quote this old in trading hours is stale
  CalendarOptions calendar;                // the holiday schedule; without a URL weekends alone
  milliseconds recheck{300000};  // a code neither exchange knows is asked again this often
  milliseconds expiry{600000};   // a code nobody asked for this long is no longer fetched
  // Resets and time-outs read as a block only when they have gone on this long: a blip on the
  // network costs a few back-offs, not the blocked back-off.
  milliseconds blockedAfter{60000};
  std::vector<std::string> preload;  // codes watched from the start
  // The longest the worker waits without a look at the clock: the refresh changes with the time
  // of day, and an off-hours wait is cut at the open.
  milliseconds clockLook{60000};
  // The time of day that decides between the two refreshes.
  WallClock wallClock = [] { return std::chrono::system_clock::now(); };
};

class Relay : public site::PageSource {
 public:
  Relay(RelayOptions options, LineWriter logger);
  ~Relay() override;

  // Starts the worker; after each answer or fault of the service it writes a byte to `wakeFd`.
  void start(int wakeFd);
  // Ends the worker, cutting short a request on its way; false when the worker has not ended
  // within `limit` (the caller then ends the process without it).
  bool stop(milliseconds limit = milliseconds(800));

  // The server's readiness check: records what the request asks for, and holds it back while
  // that is waiting for its first answer (unless the service is failing).
  bool ready(const site::Request& request);
  site::Response answer(const site::Request& request) const;

  std::string home() const override;
  std::string quote(std::string_view code) const override;
  site::Origin origin() const override { return site::Origin::Relayed; }
  std::string_view software() const override { return "quote-relay"; }
  // The day's record of a watched code, or of the index (kIndexRecordCode); kept for the refresh.
  std::optional<std::string> dayRecord(std::string_view code) const override;
  int dayRecordMaxAge() const override;

 private:
  void work();
  // One step of the worker; returns with the lock held.
  void step(std::unique_lock<std::mutex>& lock);
  void fetchCookies(std::unique_lock<std::mutex>& lock);
  void runQuery(std::unique_lock<std::mutex>& lock);
  // The refresh for this moment of the day; a change between the two is logged.
  milliseconds refreshNow();
  void logDropped(const std::vector<DroppedEntry>& dropped);
  // A fault; `reason` (a kReason* id of the page's form) is what the pages say of it, unless
  // `blockSign` (see blockSign()) says the service seems to block the relay. The session's
  // cookies go (see UpstreamHealth::sessionDropped).
  void fault(const std::string& what, Clock::time_point at, std::string_view reason,
             std::string_view blockSign = {});
  // What the log says the pages serve meanwhile.
  std::string servingWords() const;
  // A failed request that looks like a block (see blockSign()) or any other fault.
  void failedFetch(const Fetched& fetched, const std::string& what, Clock::time_point at);
  // Why the failed requests so far say the service is blocking the relay; empty when they do not.
  std::string blockSign(const Fetched& fetched);
  void wakeServer() const;
  // The holiday schedule, looked for once a day once no code waits for its first answer.
  void loadCalendarIfDue(std::unique_lock<std::mutex>& lock);
  // A good answer's state fields that were ignored (logged once each) and its quote date.
  void checkStateFields(const MisAnswer& answer);
  PageMoment momentNow() const;
  // Taipei's date and second now, for what an answer's trades may say.
  AnswerMoment answerMoment() const;
  ServiceTrouble troubleNow() const;
  // After a good answer: the day's record grows (see relay/day_book.h), kept at most once a minute.
  void recordDay(std::unique_lock<std::mutex>& lock, const MisAnswer& answer,
                 const std::vector<std::string>& codes);
  // Today's record, from the cache file when it holds today's; true when the day changed.
  bool startRecordDay();
  // The index's minute series, asked for once a trading day after the open.
  bool indexSeriesDue() const;
  void fetchIndexSeries(std::unique_lock<std::mutex>& lock);

  RelayOptions m_options;
  LineWriter m_logger;
  Upstream m_upstream;
  mutable std::mutex m_mutex;
  std::condition_variable m_workerWake;
  QuoteBook m_book;
  Pacer m_pacer;
  CalendarSource m_calendarSource;
  TradingDays m_days;
  DayBook m_dayBook;
  DayCache m_dayCache;
  std::string m_indexSeriesDay;  // the day the index's series was last asked for
  std::set<std::string> m_ignoredFieldsLogged;
  bool m_stopping = false;
  // The first query goes without a session: the service answers most without one, and says
  // so (rtcode 9999) when it wants the session page first.
  UpstreamHealth m_health;
  std::optional<std::chrono::system_clock::time_point> m_lastGoodWall;  // of the last good answer
  std::optional<DayPart> m_dayPart;  // of the last look at the clock
  std::string m_lastDropped;         // the last answer's dropped entries, logged when they change
  int m_wakeFd = -1;
  std::thread m_worker;
  bool m_workerDone = false;
  std::condition_variable m_workerEnded;
};

}  // namespace twticker::relay
