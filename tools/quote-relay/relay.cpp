// The relay: pages from the cache for the server's thread, the service's answers from a worker.
#include "quote-relay/relay.h"

#include <unistd.h>

#include "quote-relay/relay_pages.h"

namespace twticker::relay {
namespace {

std::int64_t epochMilliseconds() {
  return std::chrono::duration_cast<milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Relay::Relay(RelayOptions options, Logger logger)
    : m_options(std::move(options)),
      m_logger(std::move(logger)),
      m_upstream(m_options.upstream),
      m_book(m_options.expiry),
      m_pacer(m_options.pace) {
  const auto now = Clock::now();
  for (const std::string& code : m_options.preload) m_book.request(code, now);
}

Relay::~Relay() { stop(); }

void Relay::start(int wakeFd) {
  m_wakeFd = wakeFd;
  m_worker = std::thread([this] { work(); });
}

void Relay::stop() {
  {
    const std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_upstream.abort();
  m_workerWake.notify_all();
  if (m_worker.joinable()) m_worker.join();
}

bool Relay::ready(const site::Request& request) {
  const std::string_view path = site::pathOf(request.target);
  const auto now = Clock::now();
  const std::lock_guard lock(m_mutex);
  bool waiting = false;
  if (path == "/" || path == "/index.html") {
    m_book.requestIndex(now);
    waiting = m_book.indexWaiting();
  } else if (path == site::kQuotePath) {
    const std::string code = site::queryValue(request.target, "s").value_or("");
    waiting = m_book.request(code, now) == CodeState::Waiting;
  } else {
    return true;
  }
  m_workerWake.notify_all();
  return !waiting || m_failing;
}

site::Response Relay::answer(const site::Request& request) const {
  return site::answer(request, *this);
}

std::string Relay::home() const {
  const std::lock_guard lock(m_mutex);
  return homePageOf(m_book, m_failing);
}

std::string Relay::quote(std::string_view code) const {
  const std::lock_guard lock(m_mutex);
  return quotePageOf(m_book, code, m_failing);
}

void Relay::work() {
  std::unique_lock lock(m_mutex);
  while (!m_stopping) {
    try {
      step(lock);
    } catch (const std::exception& e) {
      if (!lock.owns_lock()) lock.lock();
      fault(e.what(), Clock::now());
    }
  }
}

void Relay::step(std::unique_lock<std::mutex>& lock) {
  const auto now = Clock::now();
  if (!m_book.dropExpired(now)) {
    m_workerWake.wait(lock);  // nothing watched: idle until a client asks
    return;
  }
  const Clock::time_point due =
      m_sessionFresh ? m_pacer.windowAllows(now) : m_pacer.nextQuery(now, m_book.anyWaiting());
  if (due > now) {
    if (due == Clock::time_point::max()) {
      m_workerWake.wait(lock);
    } else {
      m_workerWake.wait_until(lock, due);
    }
    return;
  }
  if (m_sessionOpen) {
    runQuery(lock);
  } else {
    openSession(lock);
  }
}

void Relay::openSession(std::unique_lock<std::mutex>& lock) {
  m_pacer.sent(Clock::now());
  lock.unlock();
  const Fetched page = m_upstream.openSession();
  lock.lock();
  if (m_stopping) return;
  if (!page.ok) return fault("session page: " + page.error, Clock::now());
  m_sessionOpen = true;
  m_sessionFresh = true;
}

void Relay::runQuery(std::unique_lock<std::mutex>& lock) {
  const std::string channels = m_book.channels();
  const std::vector<std::string> queried = m_book.queriedCodes();
  m_pacer.sent(Clock::now());
  m_sessionFresh = false;
  lock.unlock();
  const Fetched fetched = m_upstream.query(channels, epochMilliseconds());
  const MisAnswer answer = fetched.ok ? parseMisAnswer(fetched.body) : MisAnswer{{}, fetched.error};
  lock.lock();
  if (m_stopping) return;
  if (!answer.error.empty()) return fault(answer.error, Clock::now());
  m_book.apply(answer.quotes, queried);
  m_pacer.succeeded(Clock::now());
  if (m_failing) m_logger("upstream answers again");
  m_failing = false;
  wakeServer();
}

void Relay::fault(const std::string& what, Clock::time_point at) {
  m_pacer.failed(at);
  m_failing = true;
  m_sessionOpen = false;
  m_sessionFresh = false;
  m_upstream.dropSession();
  m_logger("upstream: " + what + "; serving the last good quotes, next try in " +
           std::to_string(m_pacer.backoff().count()) + " ms");
  wakeServer();
}

void Relay::wakeServer() const {
  if (m_wakeFd < 0) return;
  const char byte = 'w';
  [[maybe_unused]] const ssize_t n = write(m_wakeFd, &byte, 1);  // a full pipe wakes it anyway
}

}  // namespace twticker::relay
