// The window against servers that refuse or hold their answers: polling goes on under the error
// boxes and recovers by itself, with at most one box per poller; Close and the end signals end the
// loop within a second, writing nothing and opening no box.
#include <signal.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/end_signals.h"
#include "servers/fake_quote_server.h"
#include "ui/code_field.h"
#include "ui/error_box.h"
#include "ui/push_button.h"
#include "ui/quote_line.h"
#include "window_fixture.h"

namespace twticker::test {
namespace {

// Quote periods of 500 to 510 ms and the index's 1250 ms; the first ticks 25 ms after start.
constexpr int kPeriodDivisor = 40;
constexpr qint64 kLongestPeriodMs = 50000 / kPeriodDivisor;
// Room over every bound for a loaded machine that runs the suite twice at once.
constexpr qint64 kSlackMs = 2000;

const QByteArray kTsmcLine =
    "\xA5\x78\xBF\x6E\xB9\x71  595.0  \xA1\xB5"
    "15.00";
const QByteArray kIndexRise = "\xBA\xA6:   45.67";

std::string iniFor(std::uint16_t port) {
  return "[All]\n1=2330\n2=2330\n3=2330\n4=2330\n5=2330\n[Server]\nHost=127.0.0.1:" +
         std::to_string(port) + "\n";
}

std::vector<QMessageBox*> openBoxes() {
  std::vector<QMessageBox*> boxes;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
      boxes.push_back(box);
    }
  }
  return boxes;
}

bool everyLineFilled(const Ticker& ticker) {
  for (int slot = 1; slot <= TickerWindow::kQuoteSlotCount; ++slot) {
    if (ticker.window().quoteLine(slot)->text() != kTsmcLine) return false;
  }
  return ticker.window().caption().text() == kIndexRise;
}

class Resilience : public WindowTest {
 protected:
  TickerOptions optionsFor(std::uint16_t port, int timeOut) {
    const QString path = m_dir.filePath(QStringLiteral("set.ini"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(iniFor(port).c_str());
    TickerOptions options;
    options.settingsPath = path.toStdString();
    options.timeOut = timeOut;
    options.periodDivisor = kPeriodDivisor;
    return options;
  }

  QTemporaryDir m_dir;
};

// The server refuses every connection for a while, then comes back on the same port. Nobody clicks
// the boxes: the pollers keep polling under them, and every line is filled again within one period.
TEST_F(Resilience, ServerDownThenUpEveryLineFillsAgainWithoutAClick) {
  installErrorBox(m_guard);  // the real boxes, left open
  auto refusing = std::make_unique<RefusingPort>();
  const std::uint16_t port = refusing->port();
  TestTicker ticker(m_guard, optionsFor(port, kTimeOut));
  ticker.window().codeField()->setText(QByteArray("2330"));
  ticker.window().queryButton()->click();  // the query slot polls too
  ticker.window().show();

  constexpr qint64 kDownMs = 1500;
  std::unique_ptr<FakeQuoteServer> server;
  std::size_t mostBoxes = 0;
  std::size_t boxesWhileDown = 0;
  bool secondBoxOfAPoller = false;
  qint64 upAt = -1;
  qint64 filledAt = -1;
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer sampler;
  // Runs inside the boxes' own loops, which lie above this test's loop.
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    const std::vector<QMessageBox*> boxes = openBoxes();
    mostBoxes = std::max(mostBoxes, boxes.size());
    std::vector<ReportSource> sources = m_guard.sourcesWithReport();
    std::sort(sources.begin(), sources.end());
    secondBoxOfAPoller |= std::adjacent_find(sources.begin(), sources.end()) != sources.end();
    if (server == nullptr && clock.elapsed() >= kDownMs) {
      boxesWhileDown = boxes.size();
      refusing.reset();
      server = std::make_unique<FakeQuoteServer>(port);
      server->route("/q/q?s=2330", Answer::response(200, readFixture("quote_2330.html")));
      server->route("/", Answer::response(200, readFixture("home.html")));
      upAt = clock.elapsed();
    }
    if (server != nullptr && filledAt < 0 && everyLineFilled(ticker)) filledAt = clock.elapsed();
    if (filledAt >= 0 || clock.elapsed() > kDownMs + kLongestPeriodMs + 4 * kSlackMs) {
      stopPollers(ticker);
      for (QMessageBox* box : boxes) box->done(0);
      sampler.stop();
      loop.quit();
    }
  });
  sampler.start(10);
  loop.exec();
  while (!openBoxes().empty() || !m_guard.sourcesWithReport().empty()) {
    QCoreApplication::processEvents();
  }

  EXPECT_GE(boxesWhileDown, 1u);
  EXPECT_LE(mostBoxes, std::size_t(kPollerCount));
  EXPECT_FALSE(secondBoxOfAPoller);
  ASSERT_GE(filledAt, 0) << "the lines never filled again";
  EXPECT_LE(filledAt - upAt, kLongestPeriodMs + kSlackMs);
}

enum class EndBy { CloseButton, Sigterm, Sigint, Sighup };

struct EndCase {
  const char* name;
  EndBy by;
  friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class EndWhileHeld : public Resilience, public ::testing::WithParamInterface<EndCase> {};

// Every poller's fetch is held by the server (a limit of a minute would not end it); the end comes
// while they wait. The loop ends within a second with code 0, no line is written, no box opens.
TEST_P(EndWhileHeld, LoopEndsWithinASecondWritingNothing) {
  FakeQuoteServer server;
  server.setDefault(Answer().stall());
  // The real end, not a counted one.
  Ticker ticker(m_guard, optionsFor(server.port(), 60000));
  ticker.window().show();
  const EndSignals endSignals(m_guard, [&ticker] { ticker.stopPollersAndClose(); });

  bool ended = false;
  std::size_t reportsAtTheEnd = 0;
  QElapsedTimer sinceTheEnd;
  QTimer trigger;
  QObject::connect(&trigger, &QTimer::timeout, [&] {
    // Once the five configured slots and the index are all waiting.
    if (ended || server.connections() < 6) return;
    ended = true;
    reportsAtTheEnd = m_errors.messages.size();
    sinceTheEnd.start();
    switch (GetParam().by) {
      case EndBy::CloseButton:
        return ticker.window().closeButton()->click();
      case EndBy::Sigterm:
        return void(::kill(::getpid(), SIGTERM));
      case EndBy::Sigint:
        return void(::kill(::getpid(), SIGINT));
      case EndBy::Sighup:
        return void(::kill(::getpid(), SIGHUP));
    }
  });
  trigger.start(5);
  QTimer hang;  // a hang fails the test instead of stalling it
  hang.setSingleShot(true);
  QObject::connect(&hang, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  hang.start(10000);

  const int code = QApplication::exec();
  const qint64 tookMs = sinceTheEnd.elapsed();
  QCoreApplication::processEvents();  // a report left waiting would open now

  ASSERT_TRUE(ended);
  EXPECT_EQ(code, 0);
  EXPECT_LT(tookMs, 1000);
  EXPECT_EQ(m_errors.messages.size(), reportsAtTheEnd);
  EXPECT_TRUE(openBoxes().empty());
  for (int slot = 1; slot <= TickerWindow::kQuoteSlotCount; ++slot) {
    EXPECT_TRUE(ticker.window().quoteLine(slot)->text().isEmpty() || slot == Ticker::kQuerySlot)
        << slot;
  }
  EXPECT_EQ(ticker.window().caption().text(), QByteArray("Test"));
}

INSTANTIATE_TEST_SUITE_P(Ends, EndWhileHeld,
                         ::testing::Values(EndCase{"CloseButton", EndBy::CloseButton},
                                           EndCase{"Sigterm", EndBy::Sigterm},
                                           EndCase{"Sigint", EndBy::Sigint},
                                           EndCase{"Sighup", EndBy::Sighup}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace twticker::test
