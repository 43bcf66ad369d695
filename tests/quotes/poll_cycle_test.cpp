// The poll cycle against a scripted quote server: what each tick writes, in which order, and what
// a failed, empty, nested or overlapping fetch leaves behind.
#include "quotes/poll_cycle.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/handler_guard.h"
#include "servers/fake_quote_server.h"
#include "support/fixtures.h"

namespace twticker {
namespace {

using test::Answer;
using test::FakeQuoteServer;
using test::readFixture;

QByteArray qbytes(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A text element that logs every write as "name=text", so tests see the order of writes.
class LoggedText : public TextElement {
 public:
  LoggedText(std::string name, std::vector<std::string>& log)
      : m_name(std::move(name)), m_log(log) {}
  QByteArray text() const override { return m_text; }
  void setText(const QByteArray& text) override {
    m_text = text;
    tone = ChangeTone::Plain;
    m_log.push_back(m_name + "=" + text.toStdString());
  }
  void setTone(ChangeTone newTone) override { tone = newTone; }
  // Kept apart from the log of writes: each entry also says what the line held by then.
  void setDetails(const QByteArray& code, const std::optional<QuoteDetails>& d) override {
    details.push_back(code.toStdString() + " " +
                      (d ? std::string(stateId(d->state)) + " " + d->time : std::string("none")) +
                      " after " + m_text.toStdString());
  }

  ChangeTone tone = ChangeTone::Plain;  // as a label that draws colours keeps it
  std::vector<std::string> details;

 private:
  std::string m_name;
  std::vector<std::string>& m_log;
  QByteArray m_text;
};

const std::string kTsmcLine =
    "\xA5\x78\xBF\x6E\xB9\x71  595.0  \xA1\xB5"
    "15.00";
const std::string kChinaSteelLine =
    "\xA4\xA4\xBF\xFB  29.8  \xA1\xBE"
    "0.50<";
const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";

// A slow page: a tick queued as its fetch starts comes long before it, however loaded the machine.
constexpr int kSlowAnswerMs = 1000;

// The window's pollers in miniature: seven timers, clients, output texts and code sources.
class PollCycleTest : public ::testing::Test {
 protected:
  PollCycleTest() : updateTimeText("updateTime", log), caption("caption", log) {
    static_assert(kPollerCount == 7, "one HttpClient(guard) in `clients` for each poller");
    for (int n = 1; n <= kPollerCount; ++n) {
      labels.emplace_back(n == 7 ? std::string("index") : "line" + std::to_string(n), log);
      codes.emplace_back("code" + std::to_string(n), log);
    }
    for (auto& client : clients) client.setTimeOut(2000);
  }

  PollCycle& cycle(std::optional<ServerAddress> address) {
    m_cycle.emplace(guard, updateTimeText, caption, std::move(address));
    for (int n = 1; n <= kPollerCount; ++n) {
      const TextElement* code = n == 7 ? nullptr : &codes[n - 1];
      m_cycle->setParts(n, {&timers[n - 1], &clients[n - 1], &labels[n - 1], code});
    }
    return *m_cycle;
  }
  PollCycle& cycle() { return cycle(ServerAddress{"127.0.0.1", server.port()}); }

  void setCode(int n, const std::string& code) {
    codes[n - 1].setText(qbytes(code));
    log.clear();
  }
  std::string label(int n) const { return labels[n - 1].text().toStdString(); }

  FakeQuoteServer server;
  HandlerGuard guard;
  std::vector<std::string> log;
  std::array<IntervalTimer, kPollerCount> timers;
  std::array<HttpClient, kPollerCount> clients{
      {HttpClient(guard), HttpClient(guard), HttpClient(guard), HttpClient(guard),
       HttpClient(guard), HttpClient(guard), HttpClient(guard)}};
  std::vector<LoggedText> labels;
  std::vector<LoggedText> codes;
  LoggedText updateTimeText;
  LoggedText caption;

 private:
  std::optional<PollCycle> m_cycle;
};

TEST_F(PollCycleTest, QuoteTickEmptiesThenWritesNameAndAppendsPriceAndChange) {
  server.route("/q/q?s=2330", Answer::response(200, readFixture("quote_2330.html")));
  labels[0].setText("Label1");
  setCode(1, "2330");

  cycle().tick(1);

  EXPECT_EQ(timers[0].interval(), 20000);
  const std::string name = "\xA5\x78\xBF\x6E\xB9\x71  ";
  const std::vector<std::string> expected = {
      "line1=",
      "updateTime=Update TIME:  13:30",
      "line1=" + name,
      "line1=" + name + "595.0",
      "line1=" + kTsmcLine,
  };
  EXPECT_EQ(log, expected);
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string request = server.requests()[0];
  EXPECT_EQ(request.rfind("GET /q/q?s=2330 HTTP/1.0\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"),
            std::string::npos)
      << request;
}

// The tone follows the change piece cut from the page, and comes after the line is complete.
TEST_F(PollCycleTest, QuoteLineGetsTheToneOfItsChangePiece) {
  server.route("/q/q?s=2330", Answer::response(200, readFixture("quote_2330.html")));
  server.route("/q/q?s=2002", Answer::response(200, readFixture("quote_2002.html")));
  std::string halfCut = readFixture("quote_2330.html");
  // One byte less in the cell's tag: the cut now starts on the marker's trail byte.
  halfCut.erase(halfCut.find("nowrap><font") + 12, 1);
  server.route("/q/q?s=HALF", Answer::response(200, halfCut));
  setCode(1, "2330");
  setCode(2, "2002");
  setCode(3, "HALF");

  cycle().tick(1);
  cycle().tick(2);
  cycle().tick(3);

  EXPECT_EQ(labels[0].tone, ChangeTone::Rise) << label(1);
  EXPECT_EQ(labels[1].tone, ChangeTone::Fall) << label(2);
  EXPECT_EQ(labels[2].tone, ChangeTone::Plain) << label(3);
  EXPECT_NE(label(3).find("\xB5"), std::string::npos) << "the marker's trail byte is still cut";
}

// Every quote slot: its period, its own label, and the update time only for slots 1 and 6.
class QuoteSlotTest : public PollCycleTest, public ::testing::WithParamInterface<int> {};

TEST_P(QuoteSlotTest, SetsItsPeriodAndWritesItsOwnLabel) {
  const int slot = GetParam();
  server.route("/q/q?s=2002", Answer::response(200, readFixture("quote_2002.html")));
  updateTimeText.setText("TIME");
  setCode(slot, "2002");

  cycle().tick(slot);

  const int periods[] = {20000, 20100, 20200, 20300, 20000, 20400};
  EXPECT_EQ(timers[slot - 1].interval(), periods[slot - 1]);
  EXPECT_EQ(label(slot), kChinaSteelLine);
  const bool updateTime = slot == 1 || slot == 6;
  EXPECT_EQ(updateTimeText.text().toStdString(), updateTime ? "Update TIME:  13:25" : "TIME");
  for (int other = 1; other <= kPollerCount; ++other) {
    if (other != slot) {
      EXPECT_EQ(timers[other - 1].interval(), 0) << other;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Slots, QuoteSlotTest, ::testing::Range(1, 7));

TEST_F(PollCycleTest, CodeIsSentPercentEncoded) {
  setCode(5, "23 0\r\n\xA4\xA4");
  cycle().tick(5);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].rfind("GET /q/q?s=23%200%0D%0A%A4%A4 HTTP/1.0\r\n", 0), 0u);
}

TEST_F(PollCycleTest, ErrorPageBodyIsCutLikeAQuotePage) {
  server.route("/q/q?s=9999", Answer::response(404, kAlphabet));
  setCode(2, "9999");
  cycle().tick(2);
  EXPECT_EQ(label(2), "pqrstu  jklmn  0123456");
}

TEST_F(PollCycleTest, EmptyBodyLeavesTheLabelEmptyWithoutError) {
  server.route("/q/q?s=2330", Answer::response(200, ""));
  labels[0].setText("old line");
  updateTimeText.setText("TIME");
  setCode(1, "2330");

  EXPECT_NO_THROW(cycle().tick(1));
  EXPECT_EQ(label(1), "");
  EXPECT_EQ(updateTimeText.text().toStdString(), "TIME");
  EXPECT_EQ(timers[0].interval(), 20000);
}

TEST_F(PollCycleTest, FailedFetchLeavesLabelEmptyAndTimerArmed) {
  test::RefusingPort refusing;
  labels[2].setText("old line");
  setCode(3, "2330");
  auto& pollers = cycle(ServerAddress{"127.0.0.1", refusing.port()});

  for (int round = 0; round < 2; ++round) {  // a failing slot goes on failing the same way
    try {
      pollers.tick(3);
      ADD_FAILURE() << "the fetch did not fail";
    } catch (const FetchError& error) {
      EXPECT_STREQ(error.what(), "Connection Failed");
    }
    EXPECT_EQ(label(3), "");
    EXPECT_EQ(timers[2].interval(), 20200);
  }
}

TEST_F(PollCycleTest, WithoutAServerEveryFetchIsANullAddress) {
  auto& pollers = cycle(std::nullopt);
  for (int n : {1, 7}) {
    try {
      pollers.tick(n);
      ADD_FAILURE() << n;
    } catch (const FetchError& error) {
      EXPECT_STREQ(error.what(), "Null Remote Address") << n;
    }
  }
  EXPECT_EQ(server.connections(), 0);
}

TEST_F(PollCycleTest, IndexTickSetsIndexTextAndCaption) {
  server.route("/", Answer::response(200, readFixture("home.html")));
  cycle().tick(7);
  const std::string rise = "\xBA\xA6:   45.67";
  EXPECT_EQ(timers[6].interval(), 50000);
  EXPECT_EQ(log, (std::vector<std::string>{"index=", "index=" + rise, "caption=" + rise}));
  EXPECT_EQ(server.requests().at(0).rfind("GET / HTTP/1.0\r\n", 0), 0u);
}

// The state element of a quote site's page: after every marker the line is cut by.
std::string withState(std::string page, const std::string& attributes) {
  page.insert(page.rfind("</body>"), std::string(kStateElementMarker) + attributes + ">x</p>\n");
  return page;
}

TEST_F(PollCycleTest, APagesStateReachesTheLineAfterTheLineIsWritten) {
  server.route("/q/q?s=2330",
               Answer::response(200, withState(readFixture("quote_2330.html"),
                                               " data-state=\"limit-up\" data-time=\"13:30:00\"")));
  server.route("/q/q?s=2002", Answer::response(200, readFixture("quote_2002.html")));
  setCode(2, "2330");
  setCode(3, "2002");
  auto& pollers = cycle();
  pollers.tick(2);
  pollers.tick(3);
  // The line the cut wrote is the same with the element as without it, and its state follows.
  EXPECT_EQ(label(2), kTsmcLine);
  EXPECT_EQ(labels[1].details,
            std::vector<std::string>{"2330 limit-up 13:30:00 after " + kTsmcLine});
  EXPECT_EQ(labels[2].details, std::vector<std::string>{"2002 none after " + kChinaSteelLine});
}

TEST_F(PollCycleTest, TheHomePagesMarketGoesToItsListenerAndAClosedDayToTheCaption) {
  std::vector<MarketState> heard;
  auto& pollers = cycle();
  pollers.setMarketListener([&](MarketState market) { heard.push_back(market); });
  const std::string rise = "\xBA\xA6:   45.67";
  const std::string home = readFixture("home.html");
  for (const char* market : {"holiday", "open", "lunch"}) {
    server.route("/", Answer::response(
                          200, withState(home, std::string(" data-market=\"") + market + "\"")));
    pollers.tick(7);
    EXPECT_EQ(labels[6].text().toStdString(), rise) << market;
  }
  server.route("/", Answer::response(200, home));
  pollers.tick(7);
  EXPECT_EQ(heard, (std::vector<MarketState>{MarketState::Holiday, MarketState::Open,
                                             MarketState::Unknown, MarketState::Unknown}));
  // "  休市" after the index on the closed day only; the others leave the caption the index.
  const std::vector<std::string> captions = [&] {
    std::vector<std::string> found;
    for (const std::string& line : log) {
      if (line.rfind("caption=", 0) == 0) found.push_back(line.substr(8));
    }
    return found;
  }();
  EXPECT_EQ(captions, (std::vector<std::string>{rise + "  \xA5\xF0\xA5\xAB", rise, rise, rise}));
}

TEST_F(PollCycleTest, CaptionKeepsItsTextAfterAnEmptyOrFailedIndexFetch) {
  caption.setText("Test");
  server.route("/", Answer::response(200, ""));
  auto& pollers = cycle();
  pollers.tick(7);
  EXPECT_EQ(labels[6].text(), "");
  EXPECT_EQ(caption.text(), "Test");

  server.route("/", Answer().send(Answer::head(200, 0)).reset());
  labels[6].setText("Label7");
  EXPECT_THROW(pollers.tick(7), FetchError);
  EXPECT_EQ(labels[6].text(), "");
  EXPECT_EQ(caption.text(), "Test");
}

TEST_F(PollCycleTest, ATickDuringAnotherSlotsFetchRunsWholeInsideIt) {
  const std::string page = readFixture("quote_2330.html");
  server.route("/q/q?s=2330", Answer().pause(kSlowAnswerMs).then(Answer::response(200, page)));
  server.route("/q/q?s=2002", Answer::response(200, readFixture("quote_2002.html")));
  setCode(1, "2330");
  setCode(2, "2002");
  auto& pollers = cycle();
  QTimer::singleShot(0, [&] { pollers.tick(2); });

  pollers.tick(1);

  // Slot 2's whole cycle sits between slot 1's emptied label and slot 1's line.
  ASSERT_GE(log.size(), 8u);
  EXPECT_EQ(log[0], "line1=");
  EXPECT_EQ(log[1], "line2=");
  EXPECT_EQ(log[4], "line2=" + kChinaSteelLine);
  EXPECT_EQ(log[5], "updateTime=Update TIME:  13:30");
  EXPECT_EQ(log.back(), "line1=" + kTsmcLine);
}

TEST_F(PollCycleTest, ATickWhileItsOwnFetchIsInFlightOnlyRearms) {
  const std::string page = readFixture("quote_2330.html");
  server.route("/q/q?s=2330", Answer().pause(kSlowAnswerMs).then(Answer::response(200, page)));
  setCode(5, "2330");
  auto& pollers = cycle();
  timers[4].setInterval(1000);
  bool nestedReturned = false;
  QTimer::singleShot(0, [&] {
    timers[4].setInterval(1000);  // as a Query press does meanwhile
    pollers.tick(5);
    nestedReturned = true;
  });

  pollers.tick(5);

  EXPECT_TRUE(nestedReturned);
  EXPECT_EQ(timers[4].interval(), 20000);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"line5=", "line5=\xA5\x78\xBF\x6E\xB9\x71  ",
                                           "line5=\xA5\x78\xBF\x6E\xB9\x71  595.0",
                                           "line5=" + kTsmcLine}));
}

// What a watcher of the fetches is told, and what it answers for failures.
class RecordingWatcher : public FetchWatcher {
 public:
  void answered(int poller) override { events.push_back("answered " + std::to_string(poller)); }
  bool failed(int poller, const QByteArray& code, const FetchError& error,
              TextElement& label) override {
    events.push_back("failed " + std::to_string(poller) + " " + code.toStdString() + " " +
                     error.what() + " after '" + label.text().toStdString() + "'");
    if (shows) label.setText("shown");
    return shows;
  }
  bool shows = false;
  std::vector<std::string> events;
};

TEST_F(PollCycleTest, AWatcherHearsEveryOutcomeAndMayShowAFailureInPlaceOfTheReport) {
  server.route("/q/q?s=2330", Answer::response(200, readFixture("quote_2330.html")));
  RecordingWatcher watcher;
  test::RefusingPort refusing;
  auto& pollers = cycle(ServerAddress{"127.0.0.1", refusing.port()});
  pollers.setFetchWatcher(&watcher);
  labels[2].setText("old line");
  setCode(3, "2330");
  EXPECT_THROW(pollers.tick(3), FetchError) << "not shown: the report goes on as before";
  watcher.shows = true;
  EXPECT_NO_THROW(pollers.tick(3));
  EXPECT_EQ(label(3), "shown");
  EXPECT_EQ(timers[2].interval(), 20200);
  EXPECT_EQ(watcher.events, (std::vector<std::string>{"failed 3 2330 Connection Failed after ''",
                                                      "failed 3 2330 Connection Failed after ''"}));
  setCode(1, "2330");
  auto& good = cycle();
  good.setFetchWatcher(&watcher);
  good.tick(1);
  EXPECT_EQ(watcher.events.back(), "answered 1");
}

// A changed code: "CODE  稍候" until its answer, fetched after the short delay, not a period.
TEST_F(PollCycleTest, FetchSoonSaysWaitAndFetchesTheNewCodeNext) {
  server.route("/q/q?s=2002", Answer::response(200, readFixture("quote_2002.html")));
  auto& pollers = cycle();
  timers[1].setInterval(20100);
  setCode(2, "2002");
  pollers.fetchSoon(2, 50);
  EXPECT_EQ(label(2), "2002  \xB5\x79\xAD\xD4");
  EXPECT_EQ(timers[1].interval(), 50);
  EXPECT_TRUE(pollers.fetchPending(2));
  pollers.tick(2);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "line2=2002  \xB5\x79\xAD\xD4");
  EXPECT_EQ(std::count(log.begin(), log.end(), "line2="), 0) << "no empty line in between";
  EXPECT_EQ(label(2), kChinaSteelLine);
  EXPECT_FALSE(pollers.fetchPending(2));
  EXPECT_EQ(timers[1].interval(), 20100);
}

}  // namespace
}  // namespace twticker
