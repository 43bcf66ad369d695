// The guard every handler is entered through, the default error report opened from the event loop
// once the handlers have returned, and the end of the program.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace twticker {

// Shows one error: the caption (the application title) and the message, already with the
// full-stop rule applied. The default opens a modal critical box with an OK button.
using ErrorReporter = std::function<void(const QString& caption, const std::string& message)>;

// Replaces the report (tests install a recorder); an empty function restores the box.
void setErrorReporter(ErrorReporter reporter);

// The caption of every error box; while none is set, the application name is used.
void setApplicationTitle(const QString& title);
QString applicationTitleText();

// Reports `message` (raw bytes) through the current reporter, with the full-stop rule, at once.
void reportError(std::string_view message);

// Who an error comes from. A source other than kAnySource has at most one report open or waiting
// at a time: a second error while its box is open is dropped (a poller failing at every tick
// would otherwise pile up boxes without end).
using ReportSource = int;
inline constexpr ReportSource kAnySource = 0;

// The sources whose report is open or waiting to be opened, in no particular order.
std::vector<ReportSource> sourcesWithReport();

// How many guarded handlers are running, nested ones included.
int handlersInProgress();

// Asks the main loop to end. Fetches in flight give up at once (HttpClient::get checks this), so
// the handlers around them return; the loop ends once control is back at the outermost level.
// Reports still waiting are dropped, and no report opens from then on.
void requestApplicationEnd();
bool applicationEndRequested();

// Forgets an end request once its loop has ended, so that a later loop in the same process (as in
// tests) runs until it is asked to end again.
void resetApplicationEnd();

// Runs `handler`; whatever escapes it goes to the error report, which opens from the event loop
// once no guarded handler is running any more, so that no handler waits beneath an open box.
// Never lets an exception unwind into the event loop.
void guarded(const std::function<void()>& handler, ReportSource source = kAnySource) noexcept;

}  // namespace twticker
