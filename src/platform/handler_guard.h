// The guard every handler is entered through, the default error report, and the end of the
// program once every handler in progress has run to its end.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace twticker {

// Shows one error: the caption (the application title) and the message, already with the
// full-stop rule applied. The default opens a modal critical box with an OK button.
using ErrorReporter = std::function<void(const QString& caption, const std::string& message)>;

// Replaces the report (tests install a recorder); an empty function restores the box.
void setErrorReporter(ErrorReporter reporter);

// The caption of every error box; while none is set, the application name is used.
void setApplicationTitle(const QString& title);
QString applicationTitleText();

// Reports `message` (raw bytes) through the current reporter, with the full-stop rule.
void reportError(std::string_view message);

// How many guarded handlers are running, nested ones included.
int handlersInProgress();

// Asks the main loop to end. The loop ends only once control is back at the outermost level:
// every handler in progress (and the fetch it waits on) runs to its end first.
void requestApplicationEnd();
bool applicationEndRequested();

// Forgets an end request once its loop has ended, so that a later loop in the same process (as in
// tests) runs until it is asked to end again.
void resetApplicationEnd();

// Runs `handler`; whatever escapes it goes to the error report. Never lets an exception unwind
// into the event loop.
void guarded(const std::function<void()>& handler) noexcept;

}  // namespace twticker
