// The relay's record of the day: grown from its good answers, kept in the cache folder, served
// beside the pages.
#include "relay/codes.h"
#include "relay/index_series.h"
#include "relay/log_text.h"
#include "relay/quote_state_rules.h"
#include "relay/relay.h"

namespace twticker::relay {
namespace {

std::string dayText(std::chrono::year_month_day day) {
  const int value = static_cast<int>(day.year()) * 10000 +
                    static_cast<int>(static_cast<unsigned>(day.month())) * 100 +
                    static_cast<int>(static_cast<unsigned>(day.day()));
  return std::to_string(value);
}

// The answer's quote date, from the index's entry: the service answers a closed day with the
// last session's data, which is no part of today's record.
bool answerOfToday(const MisAnswer& answer, const std::string& today) {
  for (const MisQuote& q : answer.quotes) {
    if (q.code == kIndexCode && q.exchange == "tse") return q.date.empty() || q.date == today;
  }
  return false;
}

}  // namespace

bool Relay::startRecordDay() {
  const std::string today = dayText(taipeiTime(m_options.wallClock()).day);
  if (today == m_dayBook.date()) return false;
  m_dayBook.startDay(today);
  m_dayCache.load(m_dayBook);
  return true;
}

void Relay::recordDay(std::unique_lock<std::mutex>& lock, const MisAnswer& answer,
                      const std::vector<std::string>& codes) {
  startRecordDay();
  if (!answerOfToday(answer, m_dayBook.date())) return;
  m_dayBook.record(m_book, codes, answer);
  const auto now = Clock::now();
  if (!m_dayCache.due(m_dayBook, now)) return;
  // The file is written without the lock: pages are served meanwhile. Only the worker writes it.
  const std::string text = m_dayBook.cacheText();
  lock.unlock();
  m_dayCache.write(text, now);
  lock.lock();
}

bool Relay::indexSeriesDue() const {
  const TaipeiTime taipei = taipeiTime(m_options.wallClock());
  return m_dayBook.hasIndexReference() && m_dayBook.date() == dayText(taipei.day) &&
         m_indexSeriesDay != m_dayBook.date() && taipei.second >= kDayOpenSecond &&
         !m_days.closed(std::chrono::sys_days(taipei.day));
}

void Relay::fetchIndexSeries(std::unique_lock<std::mutex>& lock) {
  // Once a day whatever comes of it: the relay's own answers carry the index on.
  m_indexSeriesDay = m_dayBook.date();
  m_pacer.sent(Clock::now());
  lock.unlock();
  const Fetched fetched = m_upstream.fetch(std::string(kIndexSeriesTarget));
  const IndexSeries series = fetched.ok ? parseIndexSeries(fetched.body) : IndexSeries{};
  lock.lock();
  m_pacer.landed(Clock::now());
  if (m_stopping) return;
  const std::string why = !fetched.ok ? printable(fetched.error) : series.error;
  if (!why.empty()) {
    m_logger("upstream: the index's minute series: " + why + "; the index's day starts now");
    return;
  }
  m_dayBook.addIndexSeries(series.points);
  m_logger("the index's minute series of the day: " + std::to_string(series.points.size()) +
           " minutes");
}

std::optional<std::string> Relay::dayRecord(std::string_view code) const {
  const std::lock_guard lock(m_mutex);
  const std::string upper = upperCode(code);
  if (upper == upperCode(kIndexRecordCode)) return m_dayBook.recordText(kIndexRecordCode);
  return m_dayBook.recordText(upper);
}

int Relay::dayRecordMaxAge() const {
  // Whole seconds, rounded up: a record is new no sooner than the next refresh.
  return static_cast<int>((m_options.refresh.count() + 999) / 1000);
}

}  // namespace twticker::relay
