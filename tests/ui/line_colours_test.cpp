// [Display] Colors=1: a quote line is drawn red for a rise marker, green for a fall marker and
// black otherwise, half a marker included; without the key, lines keep the window's colour.
#include "page_form/quote_state.h"
#include "servers/fake_quote_server.h"
#include "ui/code_field.h"
#include "ui/push_button.h"
#include "ui/quote_line.h"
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

  std::unique_ptr<TestTicker> windowWith(const std::string& display) {
    const std::string ini = "[All]\n1=2330\n2=2002\n3=HALF\n4=FLAT\n5=2330\n" + display +
                            "[Server]\nHost=127.0.0.1:" + std::to_string(server.port()) + "\n";
    auto ticker = makeTicker(ini.c_str());
    stopPollers(*ticker);
    for (int n : {1, 2, 3, 4}) emit ticker->poller(n).timer.timeout();
    EXPECT_TRUE(m_errors.messages.empty());
    return ticker;
  }

  static QColor drawnColour(Ticker& ticker, int slot) {
    return ticker.window().quoteLine(slot)->palette().color(QPalette::WindowText);
  }

  FakeQuoteServer server;
};

TEST_F(LineColours, ByTheMarkerOfTheChange) {
  auto ticker = windowWith("[Display]\nColors=1\n");
  EXPECT_EQ(drawnColour(*ticker, 1), QuoteLine::kRiseColour);
  EXPECT_EQ(drawnColour(*ticker, 2), QuoteLine::kFallColour);
  EXPECT_EQ(drawnColour(*ticker, 3), QColor(Qt::black)) << "half a marker is none";
  EXPECT_EQ(drawnColour(*ticker, 4), QColor(Qt::black));
  EXPECT_EQ(drawnColour(*ticker, 6), QColor(Qt::black)) << "not polled yet";
  // The bytes and their cutting stay as they are.
  EXPECT_EQ(ticker->window().quoteLine(1)->text(),
            QByteArray("\xA5\x78\xBF\x6E\xB9\x71  595.0  \xA1\xB5"
                       "15.00"));
  EXPECT_TRUE(
      ticker->window().quoteLine(3)->text().endsWith("  \xB5"
                                                     "15.00<"))
      << ticker->window().quoteLine(3)->text().toHex(' ').toStdString();
}

TEST_F(LineColours, ANewTextIsBlackUntilItsToneIsKnown) {
  auto ticker = windowWith("[Display]\nColors=1\n");
  ASSERT_EQ(drawnColour(*ticker, 1), QuoteLine::kRiseColour);
  ticker->window().quoteLine(1)->setText({});  // as a poll cycle starts
  EXPECT_EQ(drawnColour(*ticker, 1), QColor(Qt::black));
}

TEST_F(LineColours, WithoutTheKeyEveryLineKeepsTheWindowsColour) {
  for (const char* display : {"", "[Display]\nColors=0\n"}) {
    auto ticker = windowWith(display);
    const QColor windowText = ticker->window().palette().color(QPalette::WindowText);
    for (int slot = 1; slot <= 6; ++slot) {
      EXPECT_EQ(drawnColour(*ticker, slot), windowText) << display << slot;
    }
  }
}

// Lines whose pages carry the state element, one state each.
class LineStates : public WindowTest {
 protected:
  void SetUp() override {
    route("LIMU",
          " data-state=\"limit-up\" data-market=\"open\" data-time=\"13:30:00\""
          " data-pct=\"+9.96\" data-volume=\"23456\" data-bid=\"595.00\"");
    route("LIMD", " data-state=\"limit-down\" data-market=\"open\"");
    route("STALE", " data-state=\"stale\" data-market=\"open\" data-age=\"75\"");
    route("TRIAL", " data-state=\"trial\" data-market=\"trial\"");
    route("HOLI", " data-state=\"normal\" data-market=\"holiday\"");
    route("HALT", " data-state=\"halted\" data-market=\"open\" data-resume=\"10:30:00\"");
  }

  void route(const std::string& code, const std::string& attributes) {
    std::string page = readFixture("quote_2330.html");
    page.insert(page.rfind("</body>"), std::string(kStateElementMarker) + attributes + ">x</p>\n");
    server.route("/q/q?s=" + code, Answer::response(200, page));
  }

  std::unique_ptr<TestTicker> windowWith(const std::string& display) {
    server.route("/q/q?s=2330", Answer::response(200, readFixture("quote_2330.html")));
    const std::string ini = "[All]\n1=LIMU\n2=LIMD\n3=STALE\n4=TRIAL\n5=HOLI\n" + display +
                            "[Server]\nHost=127.0.0.1:" + std::to_string(server.port()) + "\n";
    auto ticker = makeTicker(ini.c_str());
    stopPollers(*ticker);
    for (int n : {1, 2, 3, 4, 6}) emit ticker->poller(n).timer.timeout();
    EXPECT_TRUE(m_errors.messages.empty());
    return ticker;
  }

  static QColor role(Ticker& ticker, int slot, QPalette::ColorRole r) {
    return ticker.window().quoteLine(slot)->palette().color(r);
  }

  FakeQuoteServer server;
};

TEST_F(LineStates, WithColoursTheStateIsDrawn) {
  auto ticker = windowWith("[Display]\nColors=1\n");
  const QColor background = ticker->window().palette().color(QPalette::Window);
  struct Expected {
    int slot;
    QColor text, fill;
    bool italic;
  };
  const Expected expected[] = {
      {1, Qt::white, QuoteLine::kRiseColour, false},  // 漲停: white on filled red
      {2, Qt::white, QuoteLine::kFallColour, false},  // 跌停: white on filled green
      {3, QuoteLine::kQuietColour, background, false},
      {4, QuoteLine::kRiseColour, background, true},  // a trial price: its tone, in italics
      {6, QuoteLine::kQuietColour, background, false},
  };
  for (const Expected& e : expected) {
    EXPECT_EQ(role(*ticker, e.slot, QPalette::WindowText), e.text) << e.slot;
    EXPECT_EQ(role(*ticker, e.slot, QPalette::Window), e.fill) << e.slot;
    EXPECT_EQ(ticker->window().quoteLine(e.slot)->font().italic(), e.italic) << e.slot;
    EXPECT_TRUE(ticker->window().quoteLine(e.slot)->autoFillBackground());
  }
  // The next tick starts over: the emptied line is drawn plain again.
  ticker->window().quoteLine(1)->setText({});
  EXPECT_EQ(role(*ticker, 1, QPalette::WindowText), QColor(Qt::black));
  EXPECT_EQ(role(*ticker, 1, QPalette::Window), background);
}

TEST_F(LineStates, AHaltedLineIsGreyWhateverItsChange) {
  const std::string ini = "[All]\n1=HALT\n[Display]\nColors=1\n[Server]\nHost=127.0.0.1:" +
                          std::to_string(server.port()) + "\n";
  auto ticker = makeTicker(ini.c_str());
  stopPollers(*ticker);
  emit ticker->poller(1).timer.timeout();
  // The fixture's change is a rise, red but for the halt.
  EXPECT_EQ(role(*ticker, 1, QPalette::WindowText), QuoteLine::kQuietColour);
  EXPECT_EQ(ticker->window().quoteLine(1)->toolTip(),
            QString::fromUtf8("HALT 台積電 595.0 △15.00 halted resumes 10:30:00 trading"));
}

TEST_F(LineStates, WithoutColoursTheLinesLookAndBytesStayAndTheWordsSayTheState) {
  auto ticker = windowWith("");
  const QByteArray line =
      "\xA5\x78\xBF\x6E\xB9\x71  595.0  \xA1\xB5"
      "15.00";
  for (int slot : {1, 2, 3, 4, 6}) {
    EXPECT_EQ(ticker->window().quoteLine(slot)->text(), line) << slot;
    EXPECT_EQ(role(*ticker, slot, QPalette::WindowText),
              ticker->window().palette().color(QPalette::WindowText));
    EXPECT_FALSE(ticker->window().quoteLine(slot)->font().italic());
  }
  const QString limitUp = QString::fromUtf8(
      "LIMU 台積電 595.0 △15.00 (+9.96%) volume 23,456 lots bid 595.00 13:30:00 limit up "
      "trading");
  EXPECT_EQ(ticker->window().quoteLine(1)->toolTip(), limitUp);
  EXPECT_EQ(ticker->window().quoteLine(1)->accessibleDescription(), limitUp);
  EXPECT_EQ(ticker->window().quoteLine(3)->toolTip(),
            QString::fromUtf8("STALE 台積電 595.0 △15.00 delayed 75 second(s) ago trading"));
  EXPECT_EQ(ticker->window().quoteLine(4)->toolTip(),
            QString::fromUtf8("TRIAL 台積電 595.0 △15.00 trial"));
  EXPECT_EQ(ticker->window().quoteLine(6)->toolTip(),
            QString::fromUtf8("HOLI 台積電 595.0 △15.00 holiday"));
}

// A stale or offline line says why in words, and since when.
TEST_F(LineStates, AStaleOrOfflineLineSaysWhyAndSinceWhen) {
  route("BLOCK",
        " data-state=\"stale\" data-market=\"open\" data-age=\"75\" data-reason=\"blocked\""
        " data-wait=\"10\" data-since=\"13:28:35\"");
  route("GONE", " data-state=\"normal\" data-market=\"open\" data-reason=\"unreachable\"");
  route("NOPE", " data-state=\"normal\" data-market=\"open\" data-reason=\"refused\"");
  server.route("/q/q?s=2330", Answer::response(200, readFixture("quote_2330.html")));
  const std::string ini =
      "[All]\n1=BLOCK\n2=GONE\n3=NOPE\n[Server]\nHost=127.0.0.1:" + std::to_string(server.port()) +
      "\n";
  auto ticker = makeTicker(ini.c_str());
  stopPollers(*ticker);
  for (int n : {1, 2, 3}) emit ticker->poller(n).timer.timeout();
  ASSERT_TRUE(m_errors.messages.empty());
  const QString blocked = ticker->window().quoteLine(1)->toolTip();
  EXPECT_TRUE(blocked.endsWith(
      QStringLiteral("the quote service seems to block the relay; asking again in 10 minute(s); "
                     "last good quote at 13:28:35")))
      << blocked.toStdString();
  EXPECT_EQ(ticker->window().quoteLine(1)->accessibleDescription(), blocked);
  EXPECT_TRUE(ticker->window().quoteLine(2)->toolTip().endsWith(
      QStringLiteral("the quote service is out of reach")));
  EXPECT_TRUE(ticker->window().quoteLine(3)->toolTip().endsWith(
      QStringLiteral("the quote service's answers are refused")));
}

TEST_F(LineStates, ATooltipShowsMarkupFromThePageAsText) {
  std::string page = readFixture("quote_2330.html");
  page.replace(page.find("stkname") + 16, 6, "<b>x</");  // the name cut: six bytes of markup
  server.route("/q/q?s=MARK", Answer::response(200, page));
  auto ticker = windowWith("");
  ticker->window().codeField()->setText(QByteArray("MARK"));
  emit ticker->window().queryButton()->clicked();
  emit ticker->poller(5).timer.timeout();
  ASSERT_TRUE(m_errors.messages.empty());
  QuoteLine* line = ticker->window().quoteLine(5);
  EXPECT_EQ(line->accessibleDescription(), QString::fromUtf8("MARK <b>x</ 595.0 △15.00"));
  EXPECT_FALSE(line->toolTip().contains(QStringLiteral("<b>")));
  EXPECT_TRUE(line->toolTip().contains(QStringLiteral("&lt;b&gt;x&lt;/")));
}

TEST_F(LineStates, APageWithoutTheElementGivesTheTooltipTheCodeAndTheLine) {
  auto ticker = windowWith("[Display]\nColors=1\n");
  ticker->window().codeField()->setText("2330");
  emit ticker->window().queryButton()->clicked();
  emit ticker->poller(5).timer.timeout();
  ASSERT_TRUE(m_errors.messages.empty());
  QuoteLine* line = ticker->window().quoteLine(5);
  EXPECT_EQ(line->toolTip(), QString::fromUtf8("2330 台積電 595.0 △15.00"));
  EXPECT_TRUE(line->accessibleDescription().isEmpty());
  EXPECT_EQ(line->quoteState(), QuoteState::Normal);
  EXPECT_EQ(role(*ticker, 5, QPalette::WindowText), QuoteLine::kRiseColour);
}

// A page that names nothing (no marker at all): the tooltip still says whose line it is.
TEST_F(LineStates, ATooltipNamesTheCodeWhenThePageNamesNothing) {
  server.route("/q/q?s=9999", Answer::response(200, "<html><body>nothing</body></html>"));
  auto ticker = windowWith("");
  ticker->window().codeField()->setText(QByteArray("9999"));
  emit ticker->window().queryButton()->clicked();
  emit ticker->poller(5).timer.timeout();
  ASSERT_TRUE(m_errors.messages.empty());
  QuoteLine* line = ticker->window().quoteLine(5);
  EXPECT_TRUE(line->toolTip().startsWith(QStringLiteral("9999 "))) << line->toolTip().toStdString();
  EXPECT_FALSE(line->toolTip().contains(QStringLiteral("<html>")));
}

}  // namespace
}  // namespace twticker::test
