// The handler guard of one run of the program: the guard every handler is entered through, the
// error reports opened from the event loop once the handlers have returned, and the end of the
// program. main() makes one and hands it to the window, the poll cycle, the fetches, the tray and
// the end signals.
#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace twticker {

// Shows one error: the caption (the application title) and the message, already with the
// full-stop rule applied. The program installs a modal critical box with an OK button.
using ErrorReporter = std::function<void(const QString& caption, const std::string& message)>;

// Who an error comes from. A source other than kAnySource has at most one report open or waiting
// at a time: a second error while its box is open is dropped (a poller failing at every tick
// would otherwise pile up boxes without end).
using ReportSource = int;
inline constexpr ReportSource kAnySource = 0;

// Writes "caption: message" to the standard error stream: the report where no box can be shown.
void printErrorReport(const QString& caption, const std::string& message);

class HandlerGuard {
 public:
  HandlerGuard();
  ~HandlerGuard();
  HandlerGuard(const HandlerGuard&) = delete;
  HandlerGuard& operator=(const HandlerGuard&) = delete;

  // Replaces the report (tests install a recorder); while none is set, or after an empty
  // function, reports go to the standard error stream (printErrorReport).
  void setErrorReporter(ErrorReporter reporter);

  // The caption of every error box; while none is set, the application name is used.
  void setApplicationTitle(const QString& title);
  QString applicationTitleText() const;

  // Reports `message` (raw bytes) through the current reporter, with the full-stop rule, at once.
  void reportError(std::string_view message);

  // The sources whose report is open or waiting to be opened, in no particular order.
  std::vector<ReportSource> sourcesWithReport() const;

  // How many reports wait for the event loop to open them.
  std::size_t reportsWaiting() const { return m_waiting.size(); }

  // How many guarded handlers are running, nested ones included.
  int handlersInProgress() const;

  // Asks the main loop to end. Fetches in flight give up at once (see platform/http_client.h),
  // so the handlers around them return; the loop ends once control is back at the outermost
  // level. Reports still waiting are dropped, and no report opens from then on. A fresh guard
  // has no end request.
  void requestApplicationEnd();
  bool applicationEndRequested() const;

  // Runs `handler`; whatever escapes it goes to the error report, which opens from the event loop
  // once no guarded handler is running any more, so that no handler waits beneath an open box.
  // Never lets an exception unwind into the event loop.
  void guarded(const std::function<void()>& handler, ReportSource source = kAnySource) noexcept;

 private:
  struct WaitingReport {
    ReportSource source;
    std::string message;
  };

  void postQuit();
  void postFlush();
  void flushReports();
  void queueReport(ReportSource source, std::string message);
  void queueSafely(ReportSource source, const char* message) noexcept;
  void reportSafely(std::string_view message) noexcept;

  ErrorReporter m_reporter;
  QString m_title;
  int m_depth = 0;
  bool m_endRequested = false;
  bool m_quitPosted = false;
  bool m_flushPosted = false;
  std::deque<WaitingReport> m_waiting;
  std::vector<ReportSource> m_sourcesOpen;  // a report waiting or on screen
  // What the posted quit and flush are delivered to: they go with the guard.
  QObject m_postTarget;
};

}  // namespace twticker
