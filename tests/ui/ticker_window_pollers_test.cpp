// TickerWindow's pollers against the scripted quote server: each timer drives its own slot's
// client, label and code field, the index reaches the caption, and slot 1's transfer status text.
#include "servers/fake_quote_server.h"
#include "ui/code_field.h"
#include "ui/quote_line.h"
#include "window_fixture.h"

#include <QTimer>

namespace twticker::test {
namespace {

const QByteArray kTsmcLine =
    "\xA5\x78\xBF\x6E\xB9\x71  595.0  \xA1\xB5"
    "15.00";

class Pollers : public WindowTest {
 protected:
  void SetUp() override {
    page = readFixture("quote_2330.html");
    ASSERT_FALSE(page.empty());
    server.route("/q/q?s=2330", Answer::response(200, page));
    server.route("/", Answer::response(200, readFixture("home.html")));
    const std::string ini =
        "[All]\n1=2330\n2=2330\n3=2330\n4=2330\n5=2330\n[Server]\nHost=127.0.0.1:" +
        std::to_string(server.port()) + "\n";
    ticker = makeTicker(ini.c_str());
    stopPollers(*ticker);
  }
  void TearDown() override { stopPollers(*ticker); }

  // One tick of poller n, as its timer would deliver it.
  void tick(int n) { emit ticker->poller(n).timer.timeout(); }

  std::string page;
  FakeQuoteServer server;
  std::unique_ptr<TestTicker> ticker;
};

class QuoteSlot : public Pollers, public ::testing::WithParamInterface<int> {};

TEST_P(QuoteSlot, WritesItsOwnLabelFromItsOwnCode) {
  const int n = GetParam();
  if (n == 5) ticker->window().codeField()->setText(QByteArray("2330"));
  tick(n);
  ASSERT_TRUE(m_errors.messages.empty()) << m_errors.messages.front();
  for (int other = 1; other <= 6; ++other) {
    const QByteArray stored = "Label" + QByteArray::number(other);
    EXPECT_EQ(ticker->window().quoteLine(other)->text(), other == n ? kTsmcLine : stored) << other;
  }
  EXPECT_EQ(server.requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Slots, QuoteSlot, ::testing::Range(1, 7));

TEST_F(Pollers, UpdateTimeComesFromSlotsOneAndSix) {
  tick(2);
  EXPECT_EQ(ticker->updateTimeText().text(), QByteArray("TIME"));
  tick(6);
  EXPECT_EQ(ticker->updateTimeText().text(), QByteArray("Update TIME:  13:30"));
}

TEST_F(Pollers, TheIndexReachesItsTextAndTheCaption) {
  tick(7);
  const QByteArray rise = "\xBA\xA6:   45.67";
  EXPECT_EQ(ticker->marketIndexText().text(), rise);
  EXPECT_EQ(ticker->window().caption().text(), rise);
  EXPECT_EQ(ticker->window().windowTitle(), QStringLiteral(u"漲:   45.67"));
}

TEST_F(Pollers, StatusTextDescribesTheFetchBeforeSlot1s) {
  std::vector<QByteArray> seen;  // the status text while each fetch of slot 1 goes out
  QObject::connect(&ticker->poller(1).client, &HttpClient::aboutToSend,
                   [&] { seen.push_back(ticker->transferStatus().simpleText()); });
  tick(1);
  // The first answer declares more than it sends.
  server.route("/q/q?s=2330", Answer::response(200, page, {"Content-Length: 50000"}));
  tick(1);
  // The third answer declares no length at all.
  server.route("/q/q?s=2330", Answer().send("HTTP/1.0 200 OK\r\n\r\n" + page));
  tick(1);
  tick(1);
  const std::string n = std::to_string(page.size());
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], QByteArray("0 bytes of 0 received"));
  EXPECT_EQ(seen[1].toStdString(), n + " bytes of " + n + " received");
  EXPECT_EQ(seen[2].toStdString(), n + " bytes of 50000 received");
  EXPECT_EQ(seen[3].toStdString(), n + " bytes of 0 received");
  // The other slots' fetches leave it alone.
  tick(2);
  tick(7);
  EXPECT_EQ(ticker->transferStatus().simpleText(), seen[3]);
  EXPECT_TRUE(m_errors.messages.empty());
}

TEST_F(Pollers, AFailedFetchReachesTheErrorReportAndLeavesTheLabelEmpty) {
  server.route("/q/q?s=2330", Answer().reset());
  tick(3);
  EXPECT_EQ(ticker->window().quoteLine(3)->text(), QByteArray());
  EXPECT_TRUE(m_errors.messages.empty()) << "the report opens once the handler has returned";
  QCoreApplication::processEvents();
  ASSERT_EQ(m_errors.messages.size(), 1u);
  EXPECT_EQ(ticker->poller(3).timer.interval(), 20200);
}

}  // namespace
}  // namespace twticker::test
