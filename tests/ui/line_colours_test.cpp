// [Display] Colors=1: a quote line is drawn red for a rise marker, green for a fall marker and
// black otherwise, half a marker included; without the key, lines keep the window's colour.
#include "servers/fake_quote_server.h"
#include "ui/big5_label.h"
#include "window_fixture.h"

namespace twticker::test {
namespace {

class LineColours : public WindowTest {
 protected:
  void SetUp() override {
    server.route("/q/q?s=2330", Answer::response(200, readFixture("quote_2330.html")));
    server.route("/q/q?s=2002", Answer::response(200, readFixture("quote_2002.html")));
    std::string halfCut = readFixture("quote_2330.html");
    // One byte less in the change cell's tag: the cut keeps only the marker's trail byte.
    halfCut.erase(halfCut.find("nowrap><font") + 12, 1);
    server.route("/q/q?s=HALF", Answer::response(200, halfCut));
    std::string flat = readFixture("quote_2330.html");
    flat.replace(flat.find("nowrap><font") + 27, 2, "0.");  // no marker at all
    server.route("/q/q?s=FLAT", Answer::response(200, flat));
  }

  std::unique_ptr<TestTickerWindow> windowWith(const std::string& display) {
    const std::string ini = "[All]\n1=2330\n2=2002\n3=HALF\n4=FLAT\n5=2330\n" + display +
                            "[Server]\nHost=127.0.0.1:" + std::to_string(server.port()) + "\n";
    auto window = makeWindow(ini.c_str());
    stopPollers(*window);
    for (int n : {1, 2, 3, 4}) emit window->poller(n).timer.timeout();
    EXPECT_TRUE(m_errors.messages.empty());
    return window;
  }

  static QColor drawnColour(TickerWindow& window, int slot) {
    return window.quoteLine(slot)->palette().color(QPalette::WindowText);
  }

  FakeQuoteServer server;
};

TEST_F(LineColours, ByTheMarkerOfTheChange) {
  auto window = windowWith("[Display]\nColors=1\n");
  EXPECT_EQ(drawnColour(*window, 1), Big5Label::kRiseColour);
  EXPECT_EQ(drawnColour(*window, 2), Big5Label::kFallColour);
  EXPECT_EQ(drawnColour(*window, 3), QColor(Qt::black)) << "half a marker is none";
  EXPECT_EQ(drawnColour(*window, 4), QColor(Qt::black));
  EXPECT_EQ(drawnColour(*window, 6), QColor(Qt::black)) << "not polled yet";
  // The bytes and their cutting stay as they are.
  EXPECT_EQ(window->quoteLine(1)->text(), QByteArray("\xA5\x78\xBF\x6E\xB9\x71  595.0  \xA1\xB5"
                                                     "15.00"));
  EXPECT_TRUE(
      window->quoteLine(3)->text().endsWith("  \xB5"
                                            "15.00<"))
      << window->quoteLine(3)->text().toHex(' ').toStdString();
}

TEST_F(LineColours, ANewTextIsBlackUntilItsToneIsKnown) {
  auto window = windowWith("[Display]\nColors=1\n");
  ASSERT_EQ(drawnColour(*window, 1), Big5Label::kRiseColour);
  window->quoteLine(1)->setText({});  // as a poll cycle starts
  EXPECT_EQ(drawnColour(*window, 1), QColor(Qt::black));
}

TEST_F(LineColours, WithoutTheKeyEveryLineKeepsTheWindowsColour) {
  for (const char* display : {"", "[Display]\nColors=0\n"}) {
    auto window = windowWith(display);
    const QColor windowText = window->palette().color(QPalette::WindowText);
    for (int slot = 1; slot <= 6; ++slot) {
      EXPECT_EQ(drawnColour(*window, slot), windowText) << display << slot;
    }
  }
}

}  // namespace
}  // namespace twticker::test
