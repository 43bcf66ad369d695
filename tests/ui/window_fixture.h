// What the window tests share: a Ticker that counts end requests, a recorder of its alerts, a
// set.ini of the test's own in a temporary folder, a fresh guard with a recorder of its error
// reports, and the fixture pages.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ticker.h"
#include "platform/handler_guard.h"
#include "support/fixtures.h"

namespace twticker::test {

// Every notification the ticker hands on, in order.
class NotificationRecorder : public AlertNotifier {
 public:
  void notify(const QString& summary, const QString& body) override {
    calls.emplace_back(summary, body);
  }
  std::vector<std::pair<QString, QString>> calls;
};

// The ticker with its end request counted instead of ending the test program.
class TestTicker : public Ticker {
 public:
  using Ticker::Ticker;
  int endRequests = 0;

 protected:
  void endApplication() override { ++endRequests; }
};

// Every error report of `guard` in the test, instead of a modal box.
class ErrorRecorder {
 public:
  explicit ErrorRecorder(HandlerGuard& guard) : m_guard(guard) {
    m_guard.setErrorReporter(
        [this](const QString&, const std::string& message) { messages.push_back(message); });
  }
  ~ErrorRecorder() { m_guard.setErrorReporter({}); }
  ErrorRecorder(const ErrorRecorder&) = delete;
  ErrorRecorder& operator=(const ErrorRecorder&) = delete;

  std::vector<std::string> messages;

 private:
  HandlerGuard& m_guard;
};

inline QByteArray qbytes(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A ticker made from a set.ini of the test's own (none at all when `iniText` is null).
class WindowTest : public ::testing::Test {
 protected:
  static constexpr int kTimeOut = 3000;  // ms; every fetch here is on loopback

  // `adjust` changes the options before the ticker is made.
  std::unique_ptr<TestTicker> makeTicker(const char* iniText,
                                         const std::function<void(TickerOptions&)>& adjust = {}) {
    const QString path = m_dir.filePath(QStringLiteral("set.ini"));
    if (iniText != nullptr) {
      QFile file(path);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(iniText);
    }
    TickerOptions options;
    options.settingsPath = path.toStdString();
    options.timeOut = kTimeOut;
    if (adjust) adjust(options);
    return std::make_unique<TestTicker>(m_guard, options);
  }

  // Shown and active, so that focus and key input behave as on a desktop.
  static void showActive(TickerWindow& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  // Keeps the pollers from ticking on their own while a test drives the window.
  static void stopPollers(Ticker& ticker) {
    for (int n = 1; n <= kPollerCount; ++n) ticker.poller(n).timer.setInterval(0);
  }

  // The test's own: every ticker, window, poller and tray of the test is handed this one.
  HandlerGuard m_guard;
  ErrorRecorder m_errors{m_guard};

 private:
  QTemporaryDir m_dir;
};

}  // namespace twticker::test
