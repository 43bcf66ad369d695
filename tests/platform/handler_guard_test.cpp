// The handler guard: errors escaping a guarded handler reach the report once the handlers have
// returned, one at a time per source, and the end of the main loop waits until control is back at
// the outermost level.
#include "platform/handler_guard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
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

// A fresh guard for each test, with a recorder for its error reports. What it posts to the
// event loop goes with it.
class HandlerGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    guard.setApplicationTitle("twticker");
    guard.setErrorReporter([this](const QString& caption, const std::string& message) {
      reports.push_back({caption, message});
    });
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

  HandlerGuard guard;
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
  guard.reportError(GetParam().message);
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
  guard.setApplicationTitle({});
  guard.reportError("x");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].caption, QCoreApplication::applicationName());
}

TEST_F(HandlerGuardTest, EscapingErrorEndsTheHandlerAndTheNextHandlerRuns) {
  bool restOfHandlerRan = false;
  guard.guarded([&] {
    throw FetchError("Host Lookup Timed Out");
    restOfHandlerRan = true;
  });
  bool nextHandlerRan = false;
  guard.guarded([&] { nextHandlerRan = true; });
  EXPECT_FALSE(restOfHandlerRan);
  EXPECT_TRUE(nextHandlerRan);
  EXPECT_TRUE(reports.empty()) << "the report opens from the event loop";
  openWaitingReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].message, "Host Lookup Timed Out.");
  EXPECT_EQ(guard.handlersInProgress(), 0);
}

TEST_F(HandlerGuardTest, ErrorOfAnyKindIsReported) {
  guard.guarded([] { throw 42; });
  openWaitingReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].message, "Unknown error.");
  EXPECT_EQ(guard.handlersInProgress(), 0);
}

TEST_F(HandlerGuardTest, ThrowingReporterDoesNotEscape) {
  guard.setErrorReporter(
      [](const QString&, const std::string&) { throw std::runtime_error("box"); });
  bool after = false;
  guard.guarded([] { throw std::runtime_error("first"); });
  openWaitingReports();
  guard.guarded([&] { after = true; });
  EXPECT_TRUE(after);
  EXPECT_EQ(guard.handlersInProgress(), 0);
}

// A failure inside a nested handler (a tick inside a fetch's wait) is reported only once the
// outermost handler has returned: no handler ever waits beneath an open box.
TEST_F(HandlerGuardTest, ReportWaitsUntilNoHandlerIsRunning) {
  std::vector<std::string> events;
  guard.setErrorReporter([&](const QString&, const std::string& message) {
    events.push_back("report " + message + " at depth " +
                     std::to_string(guard.handlersInProgress()));
  });
  guard.guarded([&] {
    guard.guarded([] { throw FetchError("Connection Failed"); }, 3);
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
  guard.setErrorReporter([&](const QString&, const std::string& message) {
    shown.push_back(message);
    openWhileShown.push_back(guard.sourcesWithReport());
    if (shown.size() > 1) return;  // later boxes close at once
    QEventLoop box;
    QTimer::singleShot(0, [this] { guard.guarded([] { throw FetchError("again"); }, 1); });
    QTimer::singleShot(0, [this] { guard.guarded([] { throw FetchError("other"); }, 2); });
    QTimer::singleShot(0, [this] { guard.guarded([] { throw FetchError("again"); }, 1); });
    QTimer::singleShot(100, &box, [&] { box.quit(); });
    box.exec();
  });
  guard.guarded([] { throw FetchError("first"); }, 1);
  openWaitingReports();
  EXPECT_EQ(shown, (std::vector<std::string>{"first.", "other."}));
  ASSERT_EQ(openWhileShown.size(), 2u);
  EXPECT_EQ(openWhileShown[1].size(), 2u) << "both boxes are open";
  EXPECT_TRUE(guard.sourcesWithReport().empty());

  guard.guarded([] { throw FetchError("after"); }, 1);
  openWaitingReports();
  EXPECT_EQ(shown.back(), "after.");
}

// Errors of no particular source are not one source: each has a report of its own.
TEST_F(HandlerGuardTest, ErrorsWithoutASourceEachGetAReport) {
  guard.guarded([] { throw FetchError("Connection Failed"); });
  guard.guarded([] { throw FetchError("Connection Failed"); });
  openWaitingReports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].message, "Connection Failed.");
  EXPECT_EQ(reports[1].message, "Connection Failed.");
}

// At most 32 reports wait for the event loop: the 33rd error before they open is dropped, and
// once they have opened, an error is reported again.
TEST_F(HandlerGuardTest, AtMost32ReportsWait) {
  for (int n = 1; n <= 33; ++n) {
    guard.guarded([n] { throw FetchError("error " + std::to_string(n)); });
  }
  openWaitingReports();
  ASSERT_EQ(reports.size(), 32u);
  EXPECT_EQ(reports.front().message, "error 1.");
  EXPECT_EQ(reports.back().message, "error 32.");
  guard.guarded([] { throw FetchError("later"); });
  openWaitingReports();
  ASSERT_EQ(reports.size(), 33u);
  EXPECT_EQ(reports.back().message, "later.");
}

TEST_F(HandlerGuardTest, EndDropsReportsStillWaiting) {
  QTimer::singleShot(0, [this] {
    guard.guarded([] { throw FetchError("Connection Failed"); }, 4);
    guard.guarded([] { throw FetchError("Null Remote Address"); });
    guard.requestApplicationEnd();
    guard.guarded([] { throw FetchError("after the end"); }, 5);
  });
  EXPECT_EQ(runMainLoop(), 0);
  openWaitingReports();
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(guard.sourcesWithReport().empty());
}

// The end is asked while a box is open, with one report waiting behind it and one error after
// the end: once the box is closed no report opens, none is left waiting, and the loop ends.
TEST_F(HandlerGuardTest, NoReportOpensAfterTheEndWasAsked) {
  guard.setErrorReporter([&](const QString&, const std::string& message) {
    reports.push_back({QString(), message});
    if (reports.size() > 1) return;
    QEventLoop box;
    QTimer::singleShot(0, [this] {
      guard.guarded([this] {
        guard.guarded([] { throw FetchError("waiting"); }, 2);
        guard.requestApplicationEnd();
        guard.guarded([] { throw FetchError("after the end"); }, 3);
      });
    });
    QTimer::singleShot(100, &box, [&] { box.quit(); });
    box.exec();
  });
  QTimer::singleShot(0, [this] { guard.guarded([] { throw FetchError("first"); }, 1); });
  EXPECT_EQ(runMainLoop(), 0);
  openWaitingReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].message, "first.");
  EXPECT_TRUE(guard.sourcesWithReport().empty());
}

// The end empties the queue and keeps it empty: nothing waits to open after it, whatever fails
// later.
TEST_F(HandlerGuardTest, NothingWaitsToOpenOnceTheEndWasAsked) {
  guard.guarded([this] {
    guard.guarded([] { throw FetchError("one"); }, 1);
    guard.guarded([] { throw FetchError("two"); });
    EXPECT_EQ(guard.reportsWaiting(), 2u);
    guard.requestApplicationEnd();
    EXPECT_EQ(guard.reportsWaiting(), 0u);
    guard.guarded([] { throw FetchError("after the end"); }, 3);
    guard.guarded([] { throw FetchError("after the end"); });
    EXPECT_EQ(guard.reportsWaiting(), 0u);
  });
  openWaitingReports();
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(guard.sourcesWithReport().empty());
}

TEST_F(HandlerGuardTest, CountsNestedHandlers) {
  std::vector<int> depths;
  guard.guarded([&] {
    depths.push_back(guard.handlersInProgress());
    guard.guarded([&] {
      depths.push_back(guard.handlersInProgress());
      throw std::runtime_error("inner");
    });
    depths.push_back(guard.handlersInProgress());
  });
  EXPECT_EQ(depths, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(guard.handlersInProgress(), 0);
}

TEST_F(HandlerGuardTest, EndAskedOutsideAnyHandlerEndsTheLoop) {
  QTimer::singleShot(0, [this] { guard.requestApplicationEnd(); });
  EXPECT_EQ(runMainLoop(), 0);
  EXPECT_TRUE(guard.applicationEndRequested());
}

TEST_F(HandlerGuardTest, EndAskedInsideNestedHandlersWaitsForTheOutermostToFinish) {
  std::vector<std::string> events;
  int modalResult = -1;
  QTimer outer;
  outer.setSingleShot(true);
  QObject::connect(&outer, &QTimer::timeout, [&] {
    guard.guarded([&] {
      guard.guarded([&] { guard.requestApplicationEnd(); });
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
  QTimer::singleShot(0, [this] {
    guard.requestApplicationEnd();
    guard.requestApplicationEnd();
    guard.guarded([this] { guard.requestApplicationEnd(); });
  });
  EXPECT_EQ(runMainLoop(), 0);
  // A later loop of the same process has a fresh guard, with no end request; this one stays,
  // so that a second quit of its own left waiting would end that loop.
  const HandlerGuard next;
  EXPECT_FALSE(next.applicationEndRequested());
  // No second quit is left waiting: the next loop runs until it is ended otherwise.
  QTimer::singleShot(100, [] { QCoreApplication::exit(5); });
  EXPECT_EQ(runMainLoop(), 5);
}

}  // namespace
}  // namespace twticker
