// What the window tests share: a TickerWindow that counts end requests, a set.ini of the test's own
// in a temporary folder, a fresh session with a recorder of its error reports, and the fixture
// pages.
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

#include "platform/session.h"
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

// Every error report of `session` in the test, instead of a modal box.
class ErrorRecorder {
 public:
  explicit ErrorRecorder(Session& session) : m_session(session) {
    m_session.setErrorReporter(
        [this](const QString&, const std::string& message) { messages.push_back(message); });
  }
  ~ErrorRecorder() { m_session.setErrorReporter({}); }
  ErrorRecorder(const ErrorRecorder&) = delete;
  ErrorRecorder& operator=(const ErrorRecorder&) = delete;

  std::vector<std::string> messages;

 private:
  Session& m_session;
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
    return std::make_unique<TestTickerWindow>(m_session, options);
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

  // The test's own: every window, poller and tray of the test is handed this one.
  Session m_session;
  ErrorRecorder m_errors{m_session};

 private:
  QTemporaryDir m_dir;
};

}  // namespace twticker::test
