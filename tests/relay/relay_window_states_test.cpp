// The real window against quote-relay in every state the relay can be in: the service out of
// reach from the start, then answering, and a code neither exchange knows typed into the query
// field. No quote line and no caption may ever show the page's markup; each says in words what
// became of its quote. Runs on the display it is given (the test runs it under Xvfb).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cctype>
#include <chrono>
#include <string>

#include "app/ticker.h"
#include "big5/big5.h"
#include "platform/handler_guard.h"
#include "platform/tray_icon.h"
#include "relay_fixture.h"
#include "ui/code_field.h"
#include "ui/push_button.h"
#include "ui/quote_line.h"

namespace twticker::relay {
namespace {

using namespace std::chrono_literals;
using testing_support::FakeUpstream;
using testing_support::percentEncoded;
using testing_support::RelayProcess;
using testing_support::TempFolder;

class RelayWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    guard.setErrorReporter(
        [this](const QString&, const std::string& message) { reports.push_back(message); });
  }
  void TearDown() override { QCoreApplication::processEvents(); }

  std::unique_ptr<Ticker> tickerFor(
      const RelayProcess& relay,
      const std::string& settings = "[All]\n1=2330\n2=2317\n3=2454\n4=2303\n5=0050\n") {
    const QString path = m_dir.filePath(QStringLiteral("set.ini"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        (settings + "[Server]\nHost=127.0.0.1:" + std::to_string(relay.port()) + "\n").c_str());
    file.close();
    TickerOptions options;
    options.settingsPath = path.toStdString();
    options.timeOut = 3000;
    // Quote lines every second, the index every 2.5 s.
    options.periodDivisor = 20;
    auto ticker = std::make_unique<Ticker>(guard, options);
    ticker->window().show();
    return ticker;
  }

  // Runs the window until every line and the caption read as `expected` says, checking at each
  // turn that none shows markup; false when `limit` passes first.
  bool runUntil(TickerWindow& window, const std::function<bool()>& expected,
                std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      QTest::qWait(50);
      for (int slot = 1; slot <= TickerWindow::kQuoteSlotCount; ++slot) {
        const QByteArray line = window.quoteLine(slot)->text();
        EXPECT_FALSE(showsMarkup(line)) << "line " << slot << ": " << line.toStdString();
      }
      EXPECT_FALSE(showsMarkup(window.caption().text())) << window.caption().text().toStdString();
      if (::testing::Test::HasFailure()) return false;
      if (expected()) return true;
    }
    return false;
  }

  static bool showsMarkup(const QByteArray& text) {
    return text.contains('<') || text.contains('>') || text.contains('=') || text.contains('"');
  }

  static QByteArray big5(const char* utf8) { return QByteArray::fromStdString(big5::encode(utf8)); }

  // The test's own; its windows are handed this one.
  HandlerGuard guard;
  std::vector<std::string> reports;

 private:
  QTemporaryDir m_dir;
};

TEST_F(RelayWindow, LinesAndCaptionReadAsWordsInEveryStateOfTheRelay) {
  const TempFolder folder;
  FakeUpstream upstream(folder, false);
  upstream.control("mode=html503");  // out of reach before the relay's first question
  RelayProcess relay(folder,
                     {"--upstream", upstream.baseUrl(), "--window-ms", "300", "--refresh-ms", "200",
                      "--backoff-ms", "100", "--max-backoff-ms", "200", "--first-wait-ms", "300"});
  const auto ticker = tickerFor(relay);

  const auto lineIs = [&](int slot, const char* utf8) {
    return ticker->window().quoteLine(slot)->text() == big5(utf8);
  };
  const auto offline = [&] {
    return lineIs(1, "2330  離線         ") && lineIs(2, "2317  離線         ") &&
           lineIs(3, "2454  離線         ") && lineIs(4, "2303  離線         ") &&
           lineIs(6, "0050  離線         ") &&
           ticker->window().caption().text() == big5("加權指數 離線 ");
  };
  ASSERT_TRUE(runUntil(ticker->window(), offline, 20s)) << relay.log();

  // A code neither exchange knows, typed in while the service is out of reach: offline too.
  ticker->window().codeField()->setText(QByteArray("9999"));
  ticker->window().queryButton()->click();
  ASSERT_TRUE(runUntil(
      ticker->window(), [&] { return lineIs(5, "9999  離線         "); }, 20s));

  // The service answers: the live quotes, the index, and the unknown code said so.
  upstream.control("mode=ok");
  const auto live = [&] {
    return lineIs(1, "台積電  1065  △10.00") && lineIs(2, "鴻海  201.0  ▽4.50 ") &&
           lineIs(6, "元大台  187.6  △0.30 ") && lineIs(5, "9999  查無         ") &&
           ticker->window().caption().text() == big5("漲:   100.1");
  };
  ASSERT_TRUE(runUntil(ticker->window(), live, 20s)) << relay.log();
  EXPECT_TRUE(reports.empty()) << reports.front();
}

// What a screen reader is told of a line: Qt's accessibility, which AT-SPI carries on Linux.
QString spokenDescription(QWidget* line) {
  QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(line);
  return spoken != nullptr ? spoken->text(QAccessible::Description) : QString();
}

// The share of the line's drawn pixels that are `colour`: a filled line is mostly its fill.
double shareOf(QWidget* line, const QColor& colour) {
  const QImage drawn = line->grab().toImage();
  long hits = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) hits += drawn.pixelColor(x, y) == colour;
  }
  return drawn.isNull() ? 0.0 : static_cast<double>(hits) / (drawn.width() * drawn.height());
}

// Saves the window's picture under $TWTICKER_SHOT_DIR (for the papers), when it is set.
void keepPicture(QWidget& window, const char* name) {
  const QByteArray folder = qgetenv("TWTICKER_SHOT_DIR");
  if (!folder.isEmpty()) window.grab().save(QString::fromUtf8(folder + "/" + name + ".png"));
}

// A Wednesday in Taipei during the trial matching before the open; the fake's quote date is set
// to that day.
const std::string kTrialMorning = "20260114T084500";

TEST_F(RelayWindow, LinesDrawTheirStatesAndSayThemToScreenReaders) {
  const TempFolder folder;
  FakeUpstream upstream(folder, false);
  upstream.control("date=20260114");
  // 2303 in the trial matching: its trial price stands in the price's place.
  upstream.control("set=" + percentEncoded(R"({"c":"2303","ex":"tse","n":"聯電","z":"-",)"
                                           R"("y":"53.0000","u":"58.3000","w":"47.7000",)"
                                           R"("ts":"1","pz":"53.5000","t":"08:45:00"})"));
  RelayProcess relay(folder, {"--upstream", upstream.baseUrl(), "--window-ms", "300",
                              "--refresh-ms", "200", "--backoff-ms", "100", "--max-backoff-ms",
                              "200", "--stale-ms", "2000", "--start-time", kTrialMorning});
  // 3231 stands at its upper limit, 2409 at its lower one.
  const auto ticker =
      tickerFor(relay, "[All]\n1=3231\n2=2409\n3=2330\n4=2303\n5=0050\n[Display]\nColors=1\n");
  const auto stateOf = [&](int slot) { return ticker->window().quoteLine(slot)->quoteState(); };
  ASSERT_TRUE(runUntil(
      ticker->window(),
      [&] {
        return stateOf(1) == QuoteState::LimitUp && stateOf(2) == QuoteState::LimitDown &&
               stateOf(4) == QuoteState::Trial &&
               !ticker->window().quoteLine(3)->toolTip().isEmpty() &&
               !ticker->window().quoteLine(6)->toolTip().isEmpty();
      },
      20s))
      << relay.log();
  keepPicture(ticker->window(), "states");

  EXPECT_GT(shareOf(ticker->window().quoteLine(1), QuoteLine::kRiseColour), 0.5);
  EXPECT_GT(shareOf(ticker->window().quoteLine(2), QuoteLine::kFallColour), 0.5);
  EXPECT_LT(shareOf(ticker->window().quoteLine(3), QuoteLine::kRiseColour), 0.2)
      << "red text, no fill";
  EXPECT_TRUE(ticker->window().quoteLine(4)->font().italic());
  EXPECT_TRUE(spokenDescription(ticker->window().quoteLine(1)).contains(QStringLiteral("limit up")))
      << spokenDescription(ticker->window().quoteLine(1)).toStdString();
  EXPECT_TRUE(
      spokenDescription(ticker->window().quoteLine(2)).contains(QStringLiteral("limit down")));
  EXPECT_TRUE(spokenDescription(ticker->window().quoteLine(4))
                  .startsWith(QString::fromUtf8("2303 聯電 53.50")))
      << spokenDescription(ticker->window().quoteLine(4)).toStdString();
  EXPECT_TRUE(spokenDescription(ticker->window().quoteLine(4)).contains(QStringLiteral("trial")));

  // The service cut off past the stale time: every line keeps its quote, grey, and says 延遲.
  upstream.control("mode=html503");
  ASSERT_TRUE(runUntil(
      ticker->window(),
      [&] {
        for (int slot : {1, 2, 3, 4, 6}) {
          if (stateOf(slot) != QuoteState::Stale) return false;
        }
        return true;
      },
      20s))
      << relay.log();
  keepPicture(ticker->window(), "stale");
  for (int slot : {1, 3, 6}) {
    EXPECT_EQ(ticker->window().quoteLine(slot)->palette().color(QPalette::WindowText),
              QuoteLine::kQuietColour);
    EXPECT_TRUE(
        spokenDescription(ticker->window().quoteLine(slot)).contains(QStringLiteral("delayed")));
  }
  EXPECT_TRUE(ticker->window().quoteLine(3)->toolTip().contains(QStringLiteral("13:30:00")))
      << ticker->window().quoteLine(3)->toolTip().toStdString();
  EXPECT_TRUE(ticker->window().quoteLine(1)->text().startsWith(big5("緯創")));
  EXPECT_TRUE(ticker->window().quoteLine(4)->text().startsWith(big5("聯電  53.50")))
      << "the trial price stays what the line says";
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(RelayWindow, AClosedDayIsAskedOnceAndTheCaptionAndTraySayIt) {
  const TempFolder folder;
  FakeUpstream upstream(folder, false);
  upstream.control("calendar=" + percentEncoded(R"([{"Name":"颱風假","Date":"1150114"}])"));
  upstream.control("date=20260113");
  RelayProcess relay(folder,
                     {"--upstream", upstream.baseUrl(), "--window-ms", "300", "--refresh-ms", "200",
                      "--calendar-url", upstream.calendarUrl(), "--start-time", "20260114T102000",
                      "--closed-day-refresh-ms", "1800000"});
  const auto ticker = tickerFor(relay, "[All]\n1=2330\n[Display]\nColors=1\n");
  const QByteArray closed = big5("  休市");
  ASSERT_TRUE(runUntil(
      ticker->window(),
      [&] {
        return ticker->window().caption().text().endsWith(closed) &&
               !ticker->window().quoteLine(1)->text().isEmpty() &&
               ticker->window().quoteLine(1)->toolTip().contains(QStringLiteral("holiday"));
      },
      20s))
      << relay.log() << ticker->window().caption().text().toStdString();
  EXPECT_TRUE(ticker->trayIcon()->systemTrayIcon().toolTip().endsWith(QStringLiteral("holiday")))
      << ticker->trayIcon()->systemTrayIcon().toolTip().toStdString();
  EXPECT_EQ(ticker->window().quoteLine(1)->palette().color(QPalette::WindowText),
            QuoteLine::kQuietColour);
  QTest::qWait(3000);  // fifteen refreshes of a trading day
  EXPECT_EQ(upstream.queries().size(), 1u) << relay.log();
  EXPECT_TRUE(reports.empty()) << reports.front();
}

}  // namespace
}  // namespace twticker::relay

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
