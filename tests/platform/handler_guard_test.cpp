// The handler guard: errors escaping a handler reach the report once the handlers have returned,
// one at a time per source, and the end of the main loop waits until control is back at the
// outermost level.
#include "platform/handler_guard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/http_client.h"

namespace twticker {
namespace {

struct Report {
  QString caption;
  std::string message;
};

// Installs a recorder in place of the error box for the life of a test.
class HandlerGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setApplicationTitle("twticker");
    setErrorReporter([this](const QString& caption, const std::string& message) {
      reports.push_back({caption, message});
    });
  }
  void TearDown() override {
    openWaitingReports();  // none may be left to open as a real box in a later test
    setErrorReporter({});
    setApplicationTitle({});
    resetApplicationEnd();
  }

  // Runs the main loop until it ends; a watchdog ends it with 99 should it never end.
  static int runMainLoop() {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(5000);
    return QCoreApplication::exec();
  }

  // Lets the event loop open the reports that wait for it.
  static void openWaitingReports() { QCoreApplication::processEvents(); }

  std::vector<Report> reports;
};

struct FullStopCase {
  std::string message;
  std::string shown;
  friend void PrintTo(const FullStopCase& c, std::ostream* os) {
    if (c.message.empty()) *os << "empty";
    for (const char byte : c.message) {
      const auto u = static_cast<unsigned char>(byte);
      if (u >= 0x20 && u < 0x7F) {
        *os << byte;
      } else {
        *os << "\\x" << std::hex << int(u) << std::dec;
      }
    }
  }
};

class FullStopRuleTest : public HandlerGuardTest,
                         public ::testing::WithParamInterface<FullStopCase> {};

TEST_P(FullStopRuleTest, ReportShowsTheMessageWithTheFullStopRule) {
  reportError(GetParam().message);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].message, GetParam().shown);
  EXPECT_EQ(reports[0].caption, QString("twticker"));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, FullStopRuleTest,
    ::testing::Values(FullStopCase{"Connection Failed", "Connection Failed."},
                      FullStopCase{"10054:Connection reset by peer",
                                   "10054:Connection reset by peer."},
                      FullStopCase{"Stopped.", "Stopped."}, FullStopCase{"Stopped!", "Stopped!"},
                      FullStopCase{"trailing blank ", "trailing blank "}, FullStopCase{"", ""},
                      // Big5 "\xA4\xA4" ends on a byte above ".": the stop is added.
                      FullStopCase{"\xA4\xA4", "\xA4\xA4."}));

TEST_F(HandlerGuardTest, CaptionFallsBackToTheApplicationName) {
  setApplicationTitle({});
  reportError("x");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].caption, QCoreApplication::applicationName());
}

TEST_F(HandlerGuardTest, EscapingErrorEndsTheHandlerAndTheNextHandlerRuns) {
  bool restOfHandlerRan = false;
  guarded([&] {
    throw FetchError("Host Lookup Timed Out");
    restOfHandlerRan = true;
  });
  bool nextHandlerRan = false;
  guarded([&] { nextHandlerRan = true; });
  EXPECT_FALSE(restOfHandlerRan);
  EXPECT_TRUE(nextHandlerRan);
  EXPECT_TRUE(reports.empty()) << "the report opens from the event loop";
  openWaitingReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].message, "Host Lookup Timed Out.");
  EXPECT_EQ(handlersInProgress(), 0);
}

TEST_F(HandlerGuardTest, ErrorOfAnyKindIsReported) {
  guarded([] { throw 42; });
  openWaitingReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].message, "Unknown error.");
  EXPECT_EQ(handlersInProgress(), 0);
}

TEST_F(HandlerGuardTest, ThrowingReporterDoesNotEscape) {
  setErrorReporter([](const QString&, const std::string&) { throw std::runtime_error("box"); });
  bool after = false;
  guarded([] { throw std::runtime_error("first"); });
  openWaitingReports();
  guarded([&] { after = true; });
  EXPECT_TRUE(after);
  EXPECT_EQ(handlersInProgress(), 0);
}

// A failure inside a nested handler (a tick inside a fetch's wait) is reported only once the
// outermost handler has returned: no handler ever waits beneath an open box.
TEST_F(HandlerGuardTest, ReportWaitsUntilNoHandlerIsRunning) {
  std::vector<std::string> events;
  setErrorReporter([&](const QString&, const std::string& message) {
    events.push_back("report " + message + " at depth " + std::to_string(handlersInProgress()));
  });
  guarded([&] {
    guarded([] { throw FetchError("Connection Failed"); }, 3);
    QCoreApplication::processEvents();  // as a fetch waiting would
    events.push_back("outer goes on");
  });
  events.push_back("outer returned");
  openWaitingReports();
  EXPECT_EQ(events, (std::vector<std::string>{"outer goes on", "outer returned",
                                              "report Connection Failed. at depth 0"}));
}

// The reporter stands for a box: it keeps events flowing until the test closes it. While source
// 1's box is open, source 1 fails twice more and source 2 once: source 2 gets a box of its own
// (over the first), source 1 no second one. Once its box is closed, source 1 reports again.
TEST_F(HandlerGuardTest, OneReportPerSourceWhileItsBoxIsOpen) {
  std::vector<std::string> shown;
  std::vector<std::vector<ReportSource>> openWhileShown;
  setErrorReporter([&](const QString&, const std::string& message) {
    shown.push_back(message);
    openWhileShown.push_back(sourcesWithReport());
    if (shown.size() > 1) return;  // later boxes close at once
    QEventLoop box;
    QTimer::singleShot(0, [] { guarded([] { throw FetchError("again"); }, 1); });
    QTimer::singleShot(0, [] { guarded([] { throw FetchError("other"); }, 2); });
    QTimer::singleShot(0, [] { guarded([] { throw FetchError("again"); }, 1); });
    QTimer::singleShot(100, &box, [&] { box.quit(); });
    box.exec();
  });
  guarded([] { throw FetchError("first"); }, 1);
  openWaitingReports();
  EXPECT_EQ(shown, (std::vector<std::string>{"first.", "other."}));
  ASSERT_EQ(openWhileShown.size(), 2u);
  EXPECT_EQ(openWhileShown[1].size(), 2u) << "both boxes are open";
  EXPECT_TRUE(sourcesWithReport().empty());

  guarded([] { throw FetchError("after"); }, 1);
  openWaitingReports();
  EXPECT_EQ(shown.back(), "after.");
}

// Errors of no particular source are not one source: each has a report of its own.
TEST_F(HandlerGuardTest, ErrorsWithoutASourceEachGetAReport) {
  guarded([] { throw FetchError("Connection Failed"); });
  guarded([] { throw FetchError("Connection Failed"); });
  openWaitingReports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].message, "Connection Failed.");
  EXPECT_EQ(reports[1].message, "Connection Failed.");
}

// At most 32 reports wait for the event loop: the 33rd error before they open is dropped, and
// once they have opened, an error is reported again.
TEST_F(HandlerGuardTest, AtMost32ReportsWait) {
  for (int n = 1; n <= 33; ++n) {
    guarded([n] { throw FetchError("error " + std::to_string(n)); });
  }
  openWaitingReports();
  ASSERT_EQ(reports.size(), 32u);
  EXPECT_EQ(reports.front().message, "error 1.");
  EXPECT_EQ(reports.back().message, "error 32.");
  guarded([] { throw FetchError("later"); });
  openWaitingReports();
  ASSERT_EQ(reports.size(), 33u);
  EXPECT_EQ(reports.back().message, "later.");
}

TEST_F(HandlerGuardTest, EndDropsReportsStillWaiting) {
  QTimer::singleShot(0, [] {
    guarded([] { throw FetchError("Connection Failed"); }, 4);
    guarded([] { throw FetchError("Null Remote Address"); });
    requestApplicationEnd();
    guarded([] { throw FetchError("after the end"); }, 5);
  });
  EXPECT_EQ(runMainLoop(), 0);
  openWaitingReports();
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(sourcesWithReport().empty());
}

TEST_F(HandlerGuardTest, CountsNestedHandlers) {
  std::vector<int> depths;
  guarded([&] {
    depths.push_back(handlersInProgress());
    guarded([&] {
      depths.push_back(handlersInProgress());
      throw std::runtime_error("inner");
    });
    depths.push_back(handlersInProgress());
  });
  EXPECT_EQ(depths, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(handlersInProgress(), 0);
}

TEST_F(HandlerGuardTest, EndAskedOutsideAnyHandlerEndsTheLoop) {
  QTimer::singleShot(0, [] { requestApplicationEnd(); });
  EXPECT_EQ(runMainLoop(), 0);
  EXPECT_TRUE(applicationEndRequested());
}

TEST_F(HandlerGuardTest, EndAskedInsideNestedHandlersWaitsForTheOutermostToFinish) {
  std::vector<std::string> events;
  int modalResult = -1;
  QTimer outer;
  outer.setSingleShot(true);
  QObject::connect(&outer, &QTimer::timeout, [&] {
    guarded([&] {
      guarded([&] { requestApplicationEnd(); });
      events.push_back("end requested");
      // A modal wait after the request, as an error box or a fetch would do: the end must not
      // be taken here, or this loop would return at once with the quit's code.
      QEventLoop modal;
      QTimer::singleShot(100, &modal, [&] {
        events.push_back("tick inside");
        modal.exit(7);
      });
      modalResult = modal.exec();
      events.push_back("outer finished");
    });
  });
  outer.start(0);
  EXPECT_EQ(runMainLoop(), 0);
  EXPECT_EQ(modalResult, 7);
  EXPECT_EQ(events, (std::vector<std::string>{"end requested", "tick inside", "outer finished"}));
}

TEST_F(HandlerGuardTest, RepeatedRequestsEndTheLoopOnce) {
  QTimer::singleShot(0, [] {
    requestApplicationEnd();
    requestApplicationEnd();
    guarded([] { requestApplicationEnd(); });
  });
  EXPECT_EQ(runMainLoop(), 0);
  resetApplicationEnd();
  // No second quit is left waiting: the next loop runs until it is ended otherwise.
  QTimer::singleShot(100, [] { QCoreApplication::exit(5); });
  EXPECT_EQ(runMainLoop(), 5);
}

TEST_F(HandlerGuardTest, DefaultReportIsAModalCriticalBoxThatKeepsEventsFlowing) {
  setErrorReporter({});
  setApplicationTitle("ticker");
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int ticksWhileOpen = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticksWhileOpen; });
  ticker.start(10);
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    QMessageBox* box = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* found = qobject_cast<QMessageBox*>(widget); found && found->isVisible())
        box = found;
    }
    if (box == nullptr || ticksWhileOpen < 3) return;
    EXPECT_TRUE(box->isModal());
    caption = box->windowTitle();
    text = box->text();
    icon = box->icon();
    box->button(QMessageBox::Ok)->click();
  });
  closer.start(20);
  guarded([] { throw FetchError("Connection Failed"); });
  openWaitingReports();
  EXPECT_EQ(caption, QString("ticker"));
  EXPECT_EQ(text, QString("Connection Failed."));
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_GE(ticksWhileOpen, 3);
}

}  // namespace
}  // namespace twticker
