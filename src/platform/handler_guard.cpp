// The handler guard, the error reports opened from the event loop, and the end of the main loop.
#include "platform/handler_guard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <utility>

#include "core/texts.h"

namespace twticker {

namespace {

// What is reported when something that is not a std::exception escapes a handler.
constexpr const char* kUnknownError = "Unknown error";
// Reports waiting for the event loop. Seven pollers have one each at most; the rest leaves room
// for the window's own handlers. Past this, an error is dropped rather than queued without end.
constexpr std::size_t kMaxWaitingReports = 32;

struct WaitingReport {
  ReportSource source;
  std::string message;
};

struct GuardState {
  ErrorReporter reporter;
  QString title;
  int depth = 0;
  bool endRequested = false;
  bool quitPosted = false;
  bool flushPosted = false;
  std::deque<WaitingReport> waiting;
  std::vector<ReportSource> sourcesOpen;  // a report waiting or on screen
};

GuardState& state() {
  static GuardState s;
  return s;
}

void showErrorBox(const QString& caption, const std::string& message) {
  const QString text = QString::fromLocal8Bit(message.data(), qsizetype(message.size()));
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    // No widgets to draw a box with: the text goes to the standard error stream instead.
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    return;
  }
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
  // exec() keeps dispatching events, timer ticks included, while the box is open.
  box.exec();
}

// Posts the quit; it is carried out only when it is taken at the outermost level. Taken inside a
// handler that began after it was posted, it is put off until that handler has ended.
void postQuit() {
  GuardState& s = state();
  if (s.quitPosted) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  s.quitPosted = true;
  QMetaObject::invokeMethod(
      app,
      [] {
        GuardState& st = state();
        st.quitPosted = false;
        if (!st.endRequested) return;
        if (st.depth > 0) return;  // the outermost guarded handler posts it again at its end
        QCoreApplication::quit();
      },
      Qt::QueuedConnection);
}

void flushReports();

// Opens the waiting reports from the event loop, once no guarded handler is running.
void postFlush() {
  GuardState& s = state();
  QCoreApplication* app = QCoreApplication::instance();
  if (s.flushPosted || app == nullptr) return;
  s.flushPosted = true;
  QMetaObject::invokeMethod(
      app, [] { flushReports(); }, Qt::QueuedConnection);
}

void reportSafely(std::string_view message) noexcept;

void flushReports() {
  GuardState& s = state();
  s.flushPosted = false;
  // Inside a handler (a fetch waiting, say): the outermost guarded handler posts it again.
  if (s.depth > 0) return;
  while (!s.waiting.empty() && !s.endRequested) {
    const WaitingReport report = std::move(s.waiting.front());
    s.waiting.pop_front();
    // A box keeps events flowing: ticks, other reports (a box over this one) and the end.
    reportSafely(report.message);
    std::erase(s.sourcesOpen, report.source);
  }
}

// Queues a report of `source` unless that source already has one open or waiting.
void queueReport(ReportSource source, std::string message) {
  GuardState& s = state();
  if (s.endRequested || s.waiting.size() >= kMaxWaitingReports) return;
  if (source != kAnySource) {
    if (std::find(s.sourcesOpen.begin(), s.sourcesOpen.end(), source) != s.sourcesOpen.end()) {
      return;
    }
    s.sourcesOpen.push_back(source);
  }
  s.waiting.push_back({source, std::move(message)});
  postFlush();
}

void queueSafely(ReportSource source, const char* message) noexcept {
  try {
    queueReport(source, message);
  } catch (...) {
    // Out of memory while keeping the message: nothing more can be shown.
    std::fputs("twticker: an error could not be reported\n", stderr);
  }
}

void reportSafely(std::string_view message) noexcept {
  try {
    reportError(message);
  } catch (...) {
    // The report itself failed (out of memory, a throwing reporter): nothing more can be shown.
    std::fputs("twticker: the error report failed\n", stderr);
  }
}

}  // namespace

void setErrorReporter(ErrorReporter reporter) { state().reporter = std::move(reporter); }

void setApplicationTitle(const QString& title) { state().title = title; }

QString applicationTitleText() {
  const QString& title = state().title;
  return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

void reportError(std::string_view message) {
  const std::string text = errorBoxText(message);
  // A copy, so that a reporter that replaces the report while it runs does not destroy itself.
  const ErrorReporter reporter = state().reporter;
  if (reporter) {
    reporter(applicationTitleText(), text);
  } else {
    showErrorBox(applicationTitleText(), text);
  }
}

std::vector<ReportSource> sourcesWithReport() { return state().sourcesOpen; }

int handlersInProgress() { return state().depth; }

void requestApplicationEnd() {
  GuardState& s = state();
  if (s.endRequested) return;
  s.endRequested = true;
  for (const WaitingReport& report : s.waiting) std::erase(s.sourcesOpen, report.source);
  s.waiting.clear();
  // Posted even inside a handler: it wakes the fetches that wait, which then give up.
  postQuit();
}

bool applicationEndRequested() { return state().endRequested; }

void resetApplicationEnd() {
  GuardState& s = state();
  s.endRequested = false;
}

void guarded(const std::function<void()>& handler, ReportSource source) noexcept {
  GuardState& s = state();
  ++s.depth;
  try {
    handler();
  } catch (const std::exception& e) {
    queueSafely(source, e.what());
  } catch (...) {
    queueSafely(source, kUnknownError);
  }
  --s.depth;
  if (s.depth > 0) return;
  // Control is back at the outermost level: an end asked for meanwhile is carried out now, and
  // reports waiting open from the event loop.
  if (s.endRequested) {
    postQuit();
  } else if (!s.waiting.empty()) {
    postFlush();
  }
}

}  // namespace twticker
