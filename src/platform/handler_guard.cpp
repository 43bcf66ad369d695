// The handler guard: guarded handlers, the error reports opened from the event loop, and the end
// of the main loop.
#include "platform/handler_guard.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/texts.h"

namespace twticker {

namespace {

// What is reported when something that is not a std::exception escapes a handler.
constexpr const char* kUnknownError = "Unknown error";
// Reports waiting for the event loop. Seven pollers have one each at most; the rest leaves room
// for the window's own handlers. Past this, an error is dropped rather than queued without end.
constexpr std::size_t kMaxWaitingReports = 32;

}  // namespace

void printErrorReport(const QString& caption, const std::string& message) {
  const QString text = QString::fromLocal8Bit(message.data(), qsizetype(message.size()));
  std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
}

HandlerGuard::HandlerGuard() = default;

HandlerGuard::~HandlerGuard() = default;

// Posts the quit; it is carried out only when it is taken at the outermost level. Taken inside a
// handler that began after it was posted, it is put off until that handler has ended.
void HandlerGuard::postQuit() {
  if (m_quitPosted) return;
  if (QCoreApplication::instance() == nullptr) return;
  m_quitPosted = true;
  QMetaObject::invokeMethod(
      &m_postTarget,
      [this] {
        m_quitPosted = false;
        if (!m_endRequested) return;
        if (m_depth > 0) return;  // the outermost guarded handler posts it again at its end
        QCoreApplication::quit();
      },
      Qt::QueuedConnection);
}

// Opens the waiting reports from the event loop, once no guarded handler is running.
void HandlerGuard::postFlush() {
  if (m_flushPosted || QCoreApplication::instance() == nullptr) return;
  m_flushPosted = true;
  QMetaObject::invokeMethod(
      &m_postTarget, [this] { flushReports(); }, Qt::QueuedConnection);
}

void HandlerGuard::flushReports() {
  m_flushPosted = false;
  // Inside a handler (a fetch waiting, say): the outermost guarded handler posts it again.
  if (m_depth > 0) return;
  while (!m_waiting.empty() && !m_endRequested) {
    const WaitingReport report = std::move(m_waiting.front());
    m_waiting.pop_front();
    // A box keeps events flowing: ticks, other reports (a box over this one) and the end.
    reportSafely(report.message);
    std::erase(m_sourcesOpen, report.source);
  }
}

// Queues a report of `source` unless that source already has one open or waiting.
void HandlerGuard::queueReport(ReportSource source, std::string message) {
  if (m_endRequested || m_waiting.size() >= kMaxWaitingReports) return;
  if (source != kAnySource) {
    if (std::find(m_sourcesOpen.begin(), m_sourcesOpen.end(), source) != m_sourcesOpen.end()) {
      return;
    }
    m_sourcesOpen.push_back(source);
  }
  m_waiting.push_back({source, std::move(message)});
  postFlush();
}

void HandlerGuard::queueSafely(ReportSource source, const char* message) noexcept {
  try {
    queueReport(source, message);
  } catch (...) {
    // Out of memory while keeping the message: nothing more can be shown.
    std::fputs("twticker: an error could not be reported\n", stderr);
  }
}

void HandlerGuard::reportSafely(std::string_view message) noexcept {
  try {
    reportError(message);
  } catch (...) {
    // The report itself failed (out of memory, a throwing reporter): nothing more can be shown.
    std::fputs("twticker: the error report failed\n", stderr);
  }
}

void HandlerGuard::setErrorReporter(ErrorReporter reporter) { m_reporter = std::move(reporter); }

void HandlerGuard::setApplicationTitle(const QString& title) { m_title = title; }

QString HandlerGuard::applicationTitleText() const {
  return m_title.isEmpty() ? QCoreApplication::applicationName() : m_title;
}

void HandlerGuard::reportError(std::string_view message) {
  const std::string text = errorBoxText(message);
  // A copy, so that a reporter that replaces the report while it runs does not destroy itself.
  const ErrorReporter reporter = m_reporter;
  if (reporter) {
    reporter(applicationTitleText(), text);
  } else {
    printErrorReport(applicationTitleText(), text);
  }
}

std::vector<ReportSource> HandlerGuard::sourcesWithReport() const { return m_sourcesOpen; }

int HandlerGuard::handlersInProgress() const { return m_depth; }

void HandlerGuard::requestApplicationEnd() {
  if (m_endRequested) return;
  m_endRequested = true;
  for (const WaitingReport& report : m_waiting) std::erase(m_sourcesOpen, report.source);
  m_waiting.clear();
  // Posted even inside a handler: it wakes the fetches that wait, which then give up.
  postQuit();
}

bool HandlerGuard::applicationEndRequested() const { return m_endRequested; }

void HandlerGuard::guarded(const std::function<void()>& handler, ReportSource source) noexcept {
  ++m_depth;
  try {
    handler();
  } catch (const std::exception& e) {
    queueSafely(source, e.what());
  } catch (...) {
    queueSafely(source, kUnknownError);
  }
  --m_depth;
  if (m_depth > 0) return;
  // Control is back at the outermost level: an end asked for meanwhile is carried out now, and
  // reports waiting open from the event loop.
  if (m_endRequested) {
    postQuit();
  } else if (!m_waiting.empty()) {
    postFlush();
  }
}

}  // namespace twticker
