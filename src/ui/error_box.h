// The error report as the user sees it: a modal critical box with the application title as its
// caption, the message and an OK button.
#pragma once

#include <QString>
#include <string>

namespace twticker {

class HandlerGuard;

// Opens the box and waits until it is closed; exec() keeps dispatching events, timer ticks
// included, while it is open. Without widgets (a plain QCoreApplication) the report goes to the
// standard error stream instead.
void showErrorBox(const QString& caption, const std::string& message);

// Makes the box `guard`'s error report.
void installErrorBox(HandlerGuard& guard);

}  // namespace twticker
