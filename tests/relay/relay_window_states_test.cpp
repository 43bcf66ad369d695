// The real window against quote-relay in every state the relay can be in: the service out of
// reach from the start, then answering, and a code neither exchange knows typed into the query
// field. No quote line and no caption may ever show the page's markup; each says in words what
// became of its quote. Runs on the display it is given (the test runs it under Xvfb).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <string>

#include "big5/big5.h"
#include "platform/session.h"
#include "relay_fixture.h"
#include "ui/big5_label.h"
#include "ui/code_field.h"
#include "ui/push_button.h"
#include "ui/ticker_window.h"

namespace twticker::relay {
namespace {

using namespace std::chrono_literals;
using testing_support::FakeUpstream;
using testing_support::RelayProcess;
using testing_support::TempFolder;

class RelayWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    session.setErrorReporter(
        [this](const QString&, const std::string& message) { reports.push_back(message); });
  }
  void TearDown() override { QCoreApplication::processEvents(); }

  std::unique_ptr<TickerWindow> windowFor(const RelayProcess& relay) {
    const QString path = m_dir.filePath(QStringLiteral("set.ini"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("[All]\n1=2330\n2=2317\n3=2454\n4=2303\n5=0050\n[Server]\nHost=127.0.0.1:" +
                std::to_string(relay.port()) + "\n")
                   .c_str());
    file.close();
    TickerWindowOptions options;
    options.settingsPath = path.toStdString();
    options.timeOut = 3000;
    // Quote lines every second, the index every 2.5 s.
    options.periodDivisor = 20;
    auto window = std::make_unique<TickerWindow>(session, options);
    window->show();
    return window;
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

  static QByteArray big5(const char* utf8) {
    return QByteArray::fromStdString(big5::fromUtf8(utf8));
  }

  // The test's own; its windows are handed this one.
  Session session;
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
  const auto window = windowFor(relay);

  const auto lineIs = [&](int slot, const char* utf8) {
    return window->quoteLine(slot)->text() == big5(utf8);
  };
  const auto offline = [&] {
    return lineIs(1, "2330  離線         ") && lineIs(2, "2317  離線         ") &&
           lineIs(3, "2454  離線         ") && lineIs(4, "2303  離線         ") &&
           lineIs(6, "0050  離線         ") && window->caption().text() == big5("加權指數 離線 ");
  };
  ASSERT_TRUE(runUntil(*window, offline, 20s)) << relay.log();

  // A code neither exchange knows, typed in while the service is out of reach: offline too.
  window->codeField()->setText(QByteArray("9999"));
  window->queryButton()->click();
  ASSERT_TRUE(runUntil(
      *window, [&] { return lineIs(5, "9999  離線         "); }, 20s));

  // The service answers: the live quotes, the index, and the unknown code said so.
  upstream.control("mode=ok");
  const auto live = [&] {
    return lineIs(1, "台積電  1065  △10.00") && lineIs(2, "鴻海  201.0  ▽4.50 ") &&
           lineIs(6, "元大台  187.6  △0.30 ") && lineIs(5, "9999  查無         ") &&
           window->caption().text() == big5("漲:   100.1");
  };
  ASSERT_TRUE(runUntil(*window, live, 20s)) << relay.log();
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
