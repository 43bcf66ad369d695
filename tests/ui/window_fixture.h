// What the window tests share: a TickerWindow that counts end requests, a set.ini of the test's own
// in a temporary folder, a recorder of error reports, and the fixture pages.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/handler_guard.h"
#include "support/fixtures.h"
#include "ui/ticker_window.h"

namespace twticker::test {

// The window with its end request counted instead of ending the test program.
class TestTickerWindow : public TickerWindow {
 public:
  using TickerWindow::TickerWindow;
  int endRequests = 0;

 protected:
  void endApplication() override { ++endRequests; }
};

// Every error report of the test, instead of a modal box.
class ErrorRecorder {
 public:
  ErrorRecorder() {
    setErrorReporter(
        [this](const QString&, const std::string& message) { messages.push_back(message); });
  }
  ~ErrorRecorder() { setErrorReporter({}); }
  ErrorRecorder(const ErrorRecorder&) = delete;
  ErrorRecorder& operator=(const ErrorRecorder&) = delete;

  std::vector<std::string> messages;
};

inline QByteArray qbytes(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A window built from a set.ini of the test's own (none at all when `iniText` is null).
class WindowTest : public ::testing::Test {
 protected:
  static constexpr int kTimeOut = 3000;  // ms; every fetch here is on loopback

  // `adjust` changes the options before the window is built.
  std::unique_ptr<TestTickerWindow> makeWindow(
      const char* iniText, const std::function<void(TickerWindowOptions&)>& adjust = {}) {
    const QString path = m_dir.filePath(QStringLiteral("set.ini"));
    if (iniText != nullptr) {
      QFile file(path);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(iniText);
    }
    TickerWindowOptions options;
    options.settingsPath = path.toStdString();
    options.timeOut = kTimeOut;
    if (adjust) adjust(options);
    return std::make_unique<TestTickerWindow>(options);
  }

  // Shown and active, so that focus and key input behave as on a desktop.
  static void showActive(TickerWindow& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  // Keeps the pollers from ticking on their own while a test drives the window.
  static void stopPollers(TickerWindow& window) {
    for (int n = 1; n <= kPollerCount; ++n) window.poller(n).timer.setInterval(0);
  }

  ErrorRecorder m_errors;

 private:
  QTemporaryDir m_dir;
};

}  // namespace twticker::test
