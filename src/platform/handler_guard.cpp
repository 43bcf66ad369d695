// The handler guard, the default error report and the deferred end of the main loop.
#include "platform/handler_guard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <cstdio>
#include <utility>

#include "core/texts.h"

namespace twticker {

namespace {

// What is reported when something that is not a std::exception escapes a handler.
constexpr const char* kUnknownError = "Unknown error";

struct GuardState {
  ErrorReporter reporter;
  QString title;
  int depth = 0;
  bool endRequested = false;
  bool quitPosted = false;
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

int handlersInProgress() { return state().depth; }

void requestApplicationEnd() {
  GuardState& s = state();
  if (s.endRequested) return;
  s.endRequested = true;
  if (s.depth == 0) postQuit();
}

bool applicationEndRequested() { return state().endRequested; }

void resetApplicationEnd() {
  GuardState& s = state();
  s.endRequested = false;
}

void guarded(const std::function<void()>& handler) noexcept {
  GuardState& s = state();
  ++s.depth;
  try {
    handler();
  } catch (const std::exception& e) {
    reportSafely(e.what());
  } catch (...) {
    reportSafely(kUnknownError);
  }
  --s.depth;
  // Control is back at the outermost level: an end asked for meanwhile is carried out now.
  if (s.depth == 0 && s.endRequested) postQuit();
}

}  // namespace twticker
