// Failed fetches beside their boxes: [Display] ErrorBoxes=0 shows them on their lines instead; the
// relay's port refusing starts the relay beside the ticker once, and when that fails every line's
// tooltip and the tray's say that quote-relay is not running.
#include <chrono>
#include <string>
#include <vector>

#include "core/relay_starter.h"
#include "platform/tray_icon.h"
#include "servers/fake_quote_server.h"
#include "ui/quote_line.h"
#include "window_fixture.h"

namespace twticker::test {
namespace {

const QString kHint = QStringLiteral(
    "quote-relay is not running; turn it on with: systemctl --user enable --now "
    "quote-relay.socket");

class FetchFailuresTest : public WindowTest {
 protected:
  // A ticker whose host refuses; with `relayThere` that port counts as the relay's.
  std::unique_ptr<TestTicker> tickerWith(const std::string& display, bool relayThere) {
    const std::string ini = "[All]\n1=2330\n2=2317\n3=2454\n4=\n5=0050\n" + display +
                            "[Server]\nHost=127.0.0.1:" + std::to_string(refusing.port()) + "\n";
    auto ticker = makeTicker(ini.c_str(), [&](TickerOptions& o) {
      o.lineWriter = [this](const std::string& line) { log.push_back(line); };
      o.relayProgram = "/opt/twticker/bin/quote-relay";
      if (relayThere) o.relayPort = refusing.port();
      o.relayLauncher = [this](const std::string& program, const std::vector<std::string>& args) {
        starts.push_back(commandText(program, args));
        return launchProblem;
      };
      o.clock = [this] { return now; };
    });
    stopPollers(*ticker);
    return ticker;
  }
  static void tick(Ticker& ticker, int n) { emit ticker.poller(n).timer.timeout(); }
  static QString trayTip(Ticker& ticker) { return ticker.trayIcon()->systemTrayIcon().toolTip(); }

  RefusingPort refusing;
  std::vector<std::string> log;
  std::vector<std::string> starts;
  std::string launchProblem;
  std::chrono::steady_clock::time_point now{};
};

TEST_F(FetchFailuresTest, WithErrorBoxesOffAFailureIsTheLinesWordsAndTooltip) {
  auto ticker = tickerWith("[Display]\nErrorBoxes=0\n", false);
  for (int n : {1, 4, 7}) tick(*ticker, n);
  QTest::qWait(10);  // a report would open from the event loop
  EXPECT_TRUE(m_errors.messages.empty());
  QuoteLine* line = ticker->window().quoteLine(1);
  EXPECT_EQ(line->text(), QByteArray("2330  Connection Failed"));
  EXPECT_EQ(line->toolTip(), QStringLiteral("2330: Connection Failed"));
  EXPECT_EQ(line->accessibleDescription(), QStringLiteral("2330: Connection Failed"));
  EXPECT_EQ(ticker->window().quoteLine(4)->text(), QByteArray("Connection Failed"))
      << "an empty code's line";
  EXPECT_EQ(ticker->window().windowTitle(), QStringLiteral("Test")) << "the caption stays";
  EXPECT_TRUE(starts.empty()) << "not the relay's port";
  EXPECT_FALSE(trayTip(*ticker).contains(kHint));
}

TEST_F(FetchFailuresTest, WithoutTheKeyEveryFailureIsAnErrorBoxAsAlways) {
  auto ticker = tickerWith("[Display]\nColors=1\n", false);
  tick(*ticker, 1);
  tick(*ticker, 2);
  QTest::qWait(10);  // the reports open from the event loop
  EXPECT_EQ(m_errors.messages,
            (std::vector<std::string>{"Connection Failed.", "Connection Failed."}));
  EXPECT_EQ(ticker->window().quoteLine(1)->text(), QByteArray());
  EXPECT_EQ(ticker->window().quoteLine(1)->toolTip(), QString());
}

TEST_F(FetchFailuresTest, TheRelaysPortRefusingStartsTheRelayOnceAndAsksAgainSoon) {
  auto ticker = tickerWith("[Display]\nErrorBoxes=0\n", true);
  for (int n : {1, 2, 3, 4, 6, 7}) ticker->poller(n).timer.setInterval(20000);
  tick(*ticker, 1);
  const std::string port = std::to_string(refusing.port());
  ASSERT_EQ(starts, std::vector<std::string>{"/opt/twticker/bin/quote-relay --bind 127.0.0.1 "
                                             "--port " +
                                             port + " --idle-exit 600"});
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "nothing answers on 127.0.0.1:" + port + "; started " + starts[0]);
  // Every running poller asks again in a moment; the query slot, never started, stays stopped.
  for (int n : {1, 2, 3, 4, 6, 7}) EXPECT_EQ(ticker->poller(n).timer.interval(), 1500) << n;
  EXPECT_EQ(ticker->poller(5).timer.interval(), 0);
  // Still starting: no hint yet.
  tick(*ticker, 2);
  EXPECT_FALSE(ticker->window().quoteLine(2)->toolTip().contains(kHint));
  // Past its grace and still refused: not running, and not started again.
  now += std::chrono::seconds(2);
  tick(*ticker, 3);
  EXPECT_EQ(starts.size(), 1u);
  EXPECT_TRUE(ticker->window().quoteLine(3)->toolTip().endsWith(u'\n' + kHint))
      << ticker->window().quoteLine(3)->toolTip().toStdString();
  EXPECT_TRUE(trayTip(*ticker).endsWith(u'\n' + kHint)) << trayTip(*ticker).toStdString();
  QTest::qWait(10);
  EXPECT_TRUE(m_errors.messages.empty());
}

TEST_F(FetchFailuresTest, ARelayThatCannotStartPutsTheHintOnEveryLineAndTheTray) {
  launchProblem = "/opt/twticker/bin/quote-relay: No such file or directory";
  auto ticker = tickerWith("[Display]\nErrorBoxes=0\n", true);
  for (int n : {1, 2, 3, 4, 6, 7}) tick(*ticker, n);
  EXPECT_EQ(starts.size(), 1u);
  for (int n : {1, 2, 3, 4, 6}) {
    EXPECT_TRUE(ticker->window().quoteLine(n)->toolTip().contains(kHint)) << n;
    EXPECT_TRUE(ticker->window().quoteLine(n)->accessibleDescription().contains(kHint)) << n;
  }
  EXPECT_TRUE(trayTip(*ticker).contains(kHint));
  QTest::qWait(10);
  EXPECT_TRUE(m_errors.messages.empty());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("quote-relay could not be started: " + launchProblem), std::string::npos);
}

// The boxes are the program's own: with them on, the hint goes only to the tooltips.
TEST_F(FetchFailuresTest, WithBoxesTheHintStillReachesTheEmptyLinesTooltip) {
  launchProblem = "No such file or directory";
  auto ticker = tickerWith("", true);
  tick(*ticker, 1);
  QTest::qWait(10);
  EXPECT_EQ(m_errors.messages, std::vector<std::string>{"Connection Failed."});
  EXPECT_EQ(ticker->window().quoteLine(1)->text(), QByteArray());
  EXPECT_EQ(ticker->window().quoteLine(1)->toolTip(), kHint);
  EXPECT_TRUE(trayTip(*ticker).contains(kHint));
}

}  // namespace
}  // namespace twticker::test
