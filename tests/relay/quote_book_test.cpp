// The relay's cache: which codes a query carries, when a code is unknown, how clients' codes are
// checked, expiry, the table's cap and the unknown codes kept apart.
#include "relay/quote_book.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace twticker::relay {
namespace {

using namespace std::chrono_literals;

const Clock::time_point t0 = Clock::time_point() + 1000h;

MisQuote quoteOf(const std::string& exchange, const std::string& code) {
  MisQuote q;
  q.exchange = exchange;
  q.code = code;
  q.nameUtf8 = "測試";
  q.lastTrade = 1000;
  q.previousClose = 1000;
  q.timeOfDay = "10:00";
  return q;
}

// A complete answer: the index and the given quotes.
MisAnswer answerOf(std::vector<MisQuote> quotes) {
  MisAnswer answer;
  answer.indexPresent = true;
  answer.quotes = std::move(quotes);
  answer.quotes.push_back(quoteOf("tse", std::string(kIndexCode)));
  return answer;
}

class Book : public testing::Test {
 protected:
  // The next query, answered by `quotes`, at `at`.
  void answer(std::vector<MisQuote> quotes, Clock::time_point at = t0) {
    m_book.apply(answerOf(std::move(quotes)), m_book.nextQuery(at).codes, at);
  }
  std::size_t logged(const std::string& part) const {
    return static_cast<std::size_t>(std::count_if(m_log.begin(), m_log.end(), [&](auto& line) {
      return line.find(part) != std::string::npos;
    }));
  }

  std::vector<std::string> m_log;
  QuoteBook m_book{10min, 5min, [this](std::string_view line) { m_log.emplace_back(line); }};
};

TEST_F(Book, NewCodesGoOnBothExchangesThenOnTheirOwn) {
  EXPECT_EQ(m_book.request("2330", t0), CodeState::Waiting);
  EXPECT_EQ(m_book.request("6488", t0 + 1s), CodeState::Waiting);
  EXPECT_TRUE(m_book.anyWaiting());
  const BookQuery first = m_book.nextQuery(t0);
  EXPECT_EQ(first.channels, "tse_t00.tw|tse_2330.tw|otc_2330.tw|tse_6488.tw|otc_6488.tw")
      << "the code waiting longest first";
  // A code asked for while the query is on its way waits for the next one.
  EXPECT_EQ(m_book.request("2317", t0), CodeState::Waiting);
  m_book.apply(answerOf({quoteOf("tse", "2330"), quoteOf("otc", "6488")}), first.codes, t0);
  EXPECT_EQ(m_book.state("2330"), CodeState::Known);
  EXPECT_EQ(m_book.state("6488"), CodeState::Known);
  EXPECT_EQ(m_book.state("2317"), CodeState::Waiting);
  EXPECT_EQ(m_book.nextQuery(t0).channels,
            "tse_t00.tw|tse_2317.tw|otc_2317.tw|tse_2330.tw|otc_6488.tw");
  EXPECT_EQ(logged("2330: found on tse"), 1u);
  EXPECT_EQ(logged("6488: found on otc"), 1u);
}

TEST_F(Book, ACodeOnBothExchangesStaysOnTheOneItWasFirstFoundOn) {
  m_book.request("1234", t0);
  MisQuote otc = quoteOf("otc", "1234");
  otc.lastTrade = 2000;
  answer({otc, quoteOf("tse", "1234")});
  ASSERT_NE(m_book.quote("1234"), nullptr);
  EXPECT_EQ(m_book.quote("1234")->exchange, "tse") << "the exchange's own listing first";
  MisQuote tse = quoteOf("tse", "1234");
  tse.lastTrade = 1500;
  answer({otc, tse});
  EXPECT_EQ(m_book.quote("1234")->price, 1500);
}

TEST_F(Book, AKnownCodeMissingFromAnAnswerKeepsItsLastQuote) {
  m_book.request("2330", t0);
  answer({quoteOf("tse", "2330")});
  answer({});
  answer({});
  EXPECT_EQ(m_book.state("2330"), CodeState::Known);
  ASSERT_NE(m_book.quote("2330"), nullptr);
  EXPECT_EQ(m_book.quote("2330")->price, 1000);
  EXPECT_EQ(logged("2330: missing from the answer"), 1u) << "said once, however many answers";
  answer({quoteOf("tse", "2330")});
  EXPECT_EQ(logged("2330: in the answers again"), 1u);
}

TEST_F(Book, AWaitingCodeWhoseEntryWasDroppedStaysWaiting) {
  m_book.request("2330", t0);
  MisAnswer partlyBad = answerOf({});
  partlyBad.dropped.push_back({"2330", "a price \"z\" outside the day's limits"});
  m_book.apply(partlyBad, m_book.nextQuery(t0).codes, t0);
  EXPECT_EQ(m_book.state("2330"), CodeState::Waiting);
}

TEST_F(Book, UnknownCodesAreKeptApartAndAskedAgainAtTheRecheck) {
  m_book.request("9999", t0);
  m_book.request("2330", t0);
  answer({quoteOf("tse", "2330")});
  EXPECT_EQ(m_book.state("9999"), CodeState::Unknown);
  EXPECT_EQ(m_book.watchedCount(), 1u) << "an unknown code holds no place";
  EXPECT_EQ(m_book.unknownCount(), 1u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m_book.request("9999", t0 + 1s), CodeState::Unknown);
  EXPECT_EQ(m_book.nextQuery(t0 + 5min - 1s).channels, "tse_t00.tw|tse_2330.tw");
  EXPECT_EQ(m_book.nextDue(t0 + 1s, 1h), t0 + 5min) << "the recheck comes before the refresh";
  const BookQuery recheck = m_book.nextQuery(t0 + 5min);
  EXPECT_EQ(recheck.channels, "tse_t00.tw|tse_9999.tw|otc_9999.tw|tse_2330.tw")
      << "a recheck ahead of known codes";
  m_book.apply(answerOf({quoteOf("otc", "9999")}), recheck.codes, t0 + 5min);
  EXPECT_EQ(m_book.state("9999"), CodeState::Known);
  EXPECT_EQ(logged("9999: neither exchange knows it"), 1u) << "once, however often asked";
  EXPECT_EQ(logged("9999: found on otc after all"), 1u);
}

TEST_F(Book, ClientCodesOtherThanLettersAndDigitsNeverReachAQuery) {
  const char* bad[] = {"",        "23|30",     "1234567", "23 30",    "2330|tse_1101",
                       "2330.tw", "../x",      "23%7C30", "\xA5\x78", "2330\r\n",
                       "t00",     "2330&ex=1", "tse_2330"};
  for (const char* code : bad) {
    EXPECT_EQ(m_book.request(code, t0), CodeState::Unknown) << code;
  }
  EXPECT_EQ(m_book.watchedCount(), 0u);
  EXPECT_EQ(m_book.unknownCount(), 0u);
  EXPECT_EQ(m_book.nextQuery(t0).channels, "tse_t00.tw");
  EXPECT_EQ(m_book.request("00632R", t0), CodeState::Waiting) << "six letters and digits";
}

TEST_F(Book, CodesNobodyAsksForExpire) {
  m_book.request("2330", t0);
  m_book.request("2317", t0 + 5min);
  m_book.request("9999", t0);
  m_book.requestIndex(t0);
  answer({quoteOf("tse", "2330"), quoteOf("tse", "2317")});
  EXPECT_TRUE(m_book.dropExpired(t0 + 10min));
  EXPECT_EQ(m_book.watchedCount(), 2u);
  EXPECT_EQ(m_book.unknownCount(), 1u);
  EXPECT_TRUE(m_book.dropExpired(t0 + 10min + 1s));
  EXPECT_EQ(m_book.watchedCount(), 1u);
  EXPECT_EQ(m_book.unknownCount(), 0u);
  EXPECT_FALSE(m_book.watched("2330")) << "gone";
  EXPECT_EQ(m_book.state("2330"), CodeState::Waiting) << "no answer said it is unknown";
  EXPECT_FALSE(m_book.dropExpired(t0 + 16min)) << "nothing left to ask for";
  EXPECT_EQ(m_book.nextDue(t0 + 16min, 5s), Clock::time_point::max());
}

TEST_F(Book, AFullTableDropsTheCodeAskedForLeastRecentlyAndSaysSo) {
  for (std::size_t i = 0; i < kMaxWatchedCodes; ++i) {
    EXPECT_EQ(m_book.request(std::to_string(100000 + i), t0 + std::chrono::seconds(i)),
              CodeState::Waiting);
  }
  m_book.request("100000", t0 + 1h);  // asked again: now the most recent
  EXPECT_EQ(m_book.request("2330", t0 + 1h), CodeState::Waiting) << "the code past the cap";
  EXPECT_EQ(m_book.watchedCount(), kMaxWatchedCodes);
  EXPECT_FALSE(m_book.watched("100001")) << "asked for least recently: dropped";
  EXPECT_EQ(m_book.state("100001"), CodeState::Waiting) << "pushed out is no answer";
  EXPECT_TRUE(m_book.watched("100000"));
  EXPECT_EQ(logged("100001, asked for least recently, is no longer watched"), 1u);
  static_assert(kMaxWatchedCodes == 500);
}

// A neighbour asks for a new code a hundred times a second while a ticker asks for its five every
// five seconds: the ticker's codes stay watched and lead every query, the flood pushes out its
// own (by least recent request alone, the ticker's would go within two seconds).
TEST_F(Book, AFloodOfOneOffCodesLeavesTheCodesClientsKeepAskingFor) {
  const std::vector<std::string> ticker{"2330", "2317", "2454", "1101", "6488"};
  for (const std::string& mine : ticker) m_book.request(mine, t0);
  answer({quoteOf("tse", "2330"), quoteOf("tse", "2317"), quoteOf("tse", "2454"),
          quoteOf("tse", "1101"), quoteOf("tse", "6488")});
  Clock::time_point at = t0;
  for (int code = 1000; code < 5000; ++code, at += 10ms) {
    if (code % 500 == 0) {
      for (const std::string& mine : ticker) m_book.request(mine, at);
    }
    m_book.request(std::to_string(code), at);
    if (code % 167 == 0) {  // three queries in five seconds
      std::vector<MisQuote> quotes;
      const BookQuery query = m_book.nextQuery(at);
      for (const std::string& queried : query.codes) quotes.push_back(quoteOf("tse", queried));
      for (const std::string& mine : ticker) {
        EXPECT_NE(std::find(query.codes.begin(), query.codes.end(), mine), query.codes.end())
            << mine << " at code " << code;
      }
      m_book.apply(answerOf(quotes), query.codes, at);
    }
  }
  EXPECT_EQ(m_book.watchedCount(), kMaxWatchedCodes);
  for (const std::string& mine : ticker) {
    EXPECT_TRUE(m_book.watched(mine)) << mine;
    EXPECT_EQ(m_book.state(mine), CodeState::Known) << mine;
  }
  EXPECT_EQ(m_book.state("1001"), CodeState::Waiting) << "pushed out: waiting, never unknown";
  EXPECT_EQ(logged("1001, asked for least recently, is no longer watched (asked for once only)"),
            1u);
}

// Tickers ask steadily for 210 codes (each every 20 s) while the relay queries at its pace (three
// queries of fifty in five seconds): every code is watched and has its quote after two minutes,
// none pushed out by the codes asked after it (with a table of 200, 130 read 稍候 for good).
TEST_F(Book, CodesAskedSteadilyThatFitTheTableAllGetTheirQuotes) {
  constexpr int kCodes = 210;
  Clock::time_point at = t0;
  for (int step = 0; step < 1200; ++step, at += 100ms) {  // two minutes in steps of 100 ms
    // Code i is asked for at i * 20 s / 210 into every 20 s: about one every 95 ms.
    const int phase = step * 100 % 20000;
    for (int i = 0; i < kCodes; ++i) {
      const int slot = i * 20000 / kCodes;
      if (slot >= phase && slot < phase + 100) m_book.request(std::to_string(3000 + i), at);
    }
    if (step % 17 == 0) {  // a query every 1.7 s
      std::vector<MisQuote> quotes;
      const BookQuery query = m_book.nextQuery(at);
      for (const std::string& queried : query.codes) quotes.push_back(quoteOf("tse", queried));
      m_book.apply(answerOf(quotes), query.codes, at);
    }
  }
  int known = 0;
  for (int i = 0; i < kCodes; ++i) {
    known += m_book.state(std::to_string(3000 + i)) == CodeState::Known ? 1 : 0;
  }
  EXPECT_EQ(known, kCodes);
  EXPECT_EQ(logged("is no longer watched"), 0u);
}

// Codes that wait longer go first; codes a client asked for again go before one-off ones.
TEST_F(Book, WaitingCodesGoOldestFirstAndCodesAskedAgainBeforeOneOffOnes) {
  for (int i = 0; i < 60; ++i)
    m_book.request(std::to_string(5000 + i), t0 + std::chrono::seconds(i));
  m_book.request("2330", t0 + 100s);
  m_book.request("2330", t0 + 105s);
  const BookQuery query = m_book.nextQuery(t0 + 105s);
  ASSERT_EQ(query.codes.size(), kMaxCodesPerQuery);
  EXPECT_EQ(query.codes[0], "2330") << "asked for again";
  EXPECT_EQ(query.codes[1], "5000") << "then the one waiting longest";
  EXPECT_EQ(query.codes.back(), "5048");
}

TEST_F(Book, LowerCaseCodesAreTheSameCodeInUpperCase) {
  EXPECT_EQ(m_book.request("00632r", t0), CodeState::Waiting);
  EXPECT_EQ(m_book.request("00632R", t0), CodeState::Waiting);
  EXPECT_EQ(m_book.watchedCount(), 1u);
  EXPECT_EQ(m_book.nextQuery(t0).channels, "tse_t00.tw|tse_00632R.tw|otc_00632R.tw");
  answer({quoteOf("tse", "00632R")});
  EXPECT_EQ(m_book.state("00632r"), CodeState::Known);
  EXPECT_NE(m_book.quote("00632r"), nullptr);
  EXPECT_EQ(m_book.request("T00", t0), CodeState::Unknown) << "the index is no code";
}

// States in which an answer can never settle a code: each asks the service about once per
// refresh (a minute here), never at the pace's limit.
TEST_F(Book, StuckStatesAreAskedAtTheRefresh) {
  constexpr auto refresh = 1min;
  // A code whose entry the service drops every time, and the index the same way.
  m_book.request("2330", t0);
  m_book.requestIndex(t0);
  MisAnswer dropping;
  dropping.indexPresent = true;
  dropping.dropped = {{"2330", "a price \"z\" outside the day's limits"},
                      {std::string(kIndexCode), "no possible time of day in \"t\""}};
  ASSERT_EQ(m_book.nextDue(t0, refresh), t0 + kFirstQueryGather) << "not yet asked: at once";
  m_book.apply(dropping, m_book.nextQuery(t0).codes, t0);
  EXPECT_EQ(m_book.state("2330"), CodeState::Waiting);
  EXPECT_TRUE(m_book.indexWaiting());
  EXPECT_EQ(m_book.nextDue(t0 + 1s, refresh), t0 + refresh);
  // Asked for again by their clients meanwhile: still at the refresh, not at once.
  m_book.request("2330", t0 + 2s);
  m_book.requestIndex(t0 + 2s);
  EXPECT_EQ(m_book.nextDue(t0 + 3s, refresh), t0 + refresh) << "asked again by a client";
  // Once known, the index is due at the refresh too, not before.
  MisAnswer indexOnly = answerOf({});
  indexOnly.dropped = {dropping.dropped[0]};
  m_book.apply(indexOnly, m_book.nextQuery(t0 + refresh).codes, t0 + refresh);
  ASSERT_FALSE(m_book.indexWaiting());
  EXPECT_EQ(m_book.nextDue(t0 + refresh + 1s, refresh), t0 + 2 * refresh);
  // An unknown code due for its recheck while fifty codes clients keep asking for fill a query.
  QuoteBook book(1h, 5min);
  std::vector<MisQuote> quotes;
  for (int i = 0; i < 50; ++i) {
    const std::string code = std::to_string(3000 + i);
    book.request(code, t0);
    book.request(code, t0);
    quotes.push_back(quoteOf("tse", code));
  }
  book.request("9999", t0 - 1s);  // waiting longest: in the first query, which lacks it
  book.request("9999", t0 - 1s);
  for (int round = 0; round < 2; ++round) {
    const BookQuery query = book.nextQuery(t0);
    book.apply(answerOf(quotes), query.codes, t0);
  }
  ASSERT_EQ(book.state("9999"), CodeState::Unknown);
  const Clock::time_point recheckAt = t0 + 5min;
  ASSERT_EQ(book.nextDue(recheckAt, 1h), recheckAt);
  const BookQuery recheck = book.nextQuery(recheckAt);
  EXPECT_NE(std::find(recheck.codes.begin(), recheck.codes.end(), "9999"), recheck.codes.end());
  book.apply(answerOf(quotes), recheck.codes, recheckAt);
  EXPECT_EQ(book.nextDue(recheckAt, 1h), recheckAt + 5min) << "rechecked: due at the next one";
}

TEST_F(Book, QueriesCarryFiftyCodesAtMostTheOnesAskedLongestAgoFirst) {
  std::set<std::string> all;
  for (int i = 0; i < 120; ++i) {
    const std::string code = std::to_string(1100 + i);
    all.insert(code);
    m_book.request(code, t0);
  }
  std::set<std::string> answered;
  Clock::time_point at = t0;
  for (int round = 0; round < 3; ++round, at += 1s) {
    const BookQuery query = m_book.nextQuery(at);
    EXPECT_EQ(query.codes.size(), 50u) << "query " << round;
    EXPECT_LT(query.channels.size(), 1600u) << "the URL stays short";
    std::vector<MisQuote> quotes;
    std::size_t fresh = 0;
    for (const std::string& code : query.codes) {
      fresh += answered.insert(code).second ? 1 : 0;
      quotes.push_back(quoteOf("tse", code));
    }
    // The waiting codes first; the last query fills up with the ones asked longest ago.
    EXPECT_EQ(fresh, round < 2 ? 50u : 20u) << "query " << round;
    if (round == 2) {
      EXPECT_EQ(query.codes.back(), "1129");
    }
    m_book.apply(answerOf(quotes), query.codes, at);
  }
  EXPECT_EQ(answered, all);
  // Every code known now: the ones asked longest ago lead the next query, on one exchange each.
  const BookQuery next = m_book.nextQuery(at);
  ASSERT_EQ(next.codes.size(), 50u);
  EXPECT_EQ(next.codes.front(), "1130");
  EXPECT_EQ(next.channels.find("otc_"), std::string::npos);
  EXPECT_EQ(m_book.nextDue(at, 5s), t0 + 5s) << "due when the oldest quote is a refresh old";
  static_assert(kMaxCodesPerQuery == 50);
}

}  // namespace
}  // namespace twticker::relay

namespace twticker::relay {
namespace {

// A client asking for many codes neither exchange knows: once their recheck is due, they take
// kMaxRechecksPerQuery places of a query and no more, so the known codes clients keep asking for
// still ride in it and never go stale behind them.
TEST(BookRechecks, ManyBogusCodesTakeAFewPlacesOfAQueryNotAll) {
  QuoteBook book(1h, 5min);
  std::vector<MisQuote> quotes;
  std::set<std::string> known;
  for (int i = 0; i < 40; ++i) {
    const std::string code = std::to_string(3000 + i);
    known.insert(code);
    quotes.push_back(quoteOf("tse", code));
  }
  std::set<std::string> bogus;
  for (int i = 0; i < 60; ++i) bogus.insert(std::to_string(5000 + i));
  for (int asked = 0; asked < 2; ++asked) {
    for (const std::set<std::string>* codes : {&known, &bogus}) {
      for (const std::string& code : *codes) book.request(code, t0);
    }
  }
  for (int round = 0; round < 4; ++round) {
    book.apply(answerOf(quotes), book.nextQuery(t0).codes, t0);
  }
  for (const std::string& code : bogus) ASSERT_EQ(book.state(code), CodeState::Unknown) << code;
  const BookQuery query = book.nextQuery(t0 + 5min);
  std::size_t rechecks = 0;
  std::size_t knownAsked = 0;
  for (const std::string& code : query.codes) {
    rechecks += bogus.contains(code) ? 1 : 0;
    knownAsked += known.contains(code) ? 1 : 0;
  }
  EXPECT_EQ(rechecks, kMaxRechecksPerQuery);
  EXPECT_EQ(knownAsked, known.size());
}

}  // namespace
}  // namespace twticker::relay
