// What the window tests share: a Form1 that counts end requests, a set.ini of the test's own in a
// temporary folder, a recorder of error reports, and the fixture pages.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/handler_guard.h"
#include "ui/form1.h"

namespace twticker::test {

// The window with its end request counted instead of ending the test program.
class TestForm1 : public Form1 {
 public:
  using Form1::Form1;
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

inline std::string readFixture(const std::string& name) {
  std::ifstream in(std::string(TWTICKER_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline QByteArray qbytes(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A window built from a set.ini of the test's own (none at all when `iniText` is null).
class FormTest : public ::testing::Test {
 protected:
  static constexpr int kTimeOut = 3000;  // ms; every fetch here is on loopback

  std::unique_ptr<TestForm1> makeForm(const char* iniText) {
    const QString path = m_dir.filePath(QStringLiteral("set.ini"));
    if (iniText != nullptr) {
      QFile file(path);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(iniText);
    }
    Form1Options options;
    options.settingsPath = path.toStdString();
    options.timeOut = kTimeOut;
    return std::make_unique<TestForm1>(options);
  }

  // Shown and active, so that focus and key input behave as on a desktop.
  static void showActive(Form1& form) {
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }

  // Keeps the pollers from ticking on their own while a test drives the window.
  static void stopPollers(Form1& form) {
    for (IntervalTimer* timer : {&form.Timer1, &form.Timer2, &form.Timer3, &form.Timer4,
                                 &form.Timer5, &form.Timer6, &form.Timer7}) {
      timer->setInterval(0);
    }
  }

  ErrorRecorder m_errors;

 private:
  QTemporaryDir m_dir;
};

}  // namespace twticker::test
