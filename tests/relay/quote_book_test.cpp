// The relay's cache: which codes a query carries, how clients' codes are checked, expiry, caps.
#include "quote-relay/quote_book.h"

#include <gtest/gtest.h>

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

TEST(QuoteBook, NewCodesGoOnBothExchangesThenOnTheirOwn) {
  QuoteBook book(10min);
  EXPECT_EQ(book.request("2330", t0), CodeState::Waiting);
  EXPECT_EQ(book.request("6488", t0), CodeState::Waiting);
  EXPECT_TRUE(book.anyWaiting());
  EXPECT_EQ(book.channels(), "tse_t00.tw|tse_2330.tw|otc_2330.tw|tse_6488.tw|otc_6488.tw");
  const auto queried = book.queriedCodes();
  // A code asked for while the query is on its way waits for the next one.
  EXPECT_EQ(book.request("2317", t0), CodeState::Waiting);
  book.apply({quoteOf("tse", "2330"), quoteOf("otc", "6488")}, queried);
  EXPECT_EQ(book.state("2330"), CodeState::Known);
  EXPECT_EQ(book.state("6488"), CodeState::Known);
  EXPECT_EQ(book.state("2317"), CodeState::Waiting);
  EXPECT_EQ(book.channels(), "tse_t00.tw|tse_2317.tw|otc_2317.tw|tse_2330.tw|otc_6488.tw");
}

TEST(QuoteBook, ACodeOnBothExchangesStaysOnTheOneItWasFirstFoundOn) {
  QuoteBook book(10min);
  book.request("1234", t0);
  MisQuote otc = quoteOf("otc", "1234");
  otc.lastTrade = 2000;
  book.apply({otc, quoteOf("tse", "1234")}, book.queriedCodes());
  ASSERT_NE(book.quote("1234"), nullptr);
  EXPECT_EQ(book.quote("1234")->exchange, "tse") << "the exchange's own listing first";
  MisQuote tse = quoteOf("tse", "1234");
  tse.lastTrade = 1500;
  book.apply({otc, tse}, book.queriedCodes());
  EXPECT_EQ(book.quote("1234")->price, 1500);
}

TEST(QuoteBook, AKnownCodeMissingFromAnAnswerKeepsItsLastQuote) {
  QuoteBook book(10min);
  book.request("2330", t0);
  book.apply({quoteOf("tse", "2330")}, book.queriedCodes());
  book.apply({}, book.queriedCodes());
  EXPECT_EQ(book.state("2330"), CodeState::Known);
  ASSERT_NE(book.quote("2330"), nullptr);
  EXPECT_EQ(book.quote("2330")->price, 1000);
}

TEST(QuoteBook, ClientCodesOtherThanLettersAndDigitsNeverReachAQuery) {
  QuoteBook book(10min);
  const char* bad[] = {"",        "23|30",     "1234567", "23 30",    "2330|tse_1101",
                       "2330.tw", "../x",      "23%7C30", "\xA5\x78", "2330\r\n",
                       "t00",     "2330&ex=1", "tse_2330"};
  for (const char* code : bad) {
    EXPECT_EQ(book.request(code, t0), CodeState::Unknown) << code;
  }
  EXPECT_EQ(book.watchedCount(), 0u);
  EXPECT_EQ(book.channels(), "tse_t00.tw");
  EXPECT_EQ(book.request("00632R", t0), CodeState::Waiting) << "six letters and digits";
}

TEST(QuoteBook, CodesNobodyAsksForExpire) {
  QuoteBook book(10min);
  book.request("2330", t0);
  book.request("2317", t0 + 5min);
  book.requestIndex(t0);
  EXPECT_TRUE(book.dropExpired(t0 + 10min));
  EXPECT_EQ(book.watchedCount(), 2u);
  EXPECT_TRUE(book.dropExpired(t0 + 10min + 1s));
  EXPECT_EQ(book.watchedCount(), 1u);
  EXPECT_EQ(book.state("2330"), CodeState::Unknown) << "gone";
  EXPECT_FALSE(book.dropExpired(t0 + 16min)) << "nothing left to refresh";
}

TEST(QuoteBook, WatchesAtMostItsCapOfCodes) {
  QuoteBook book(10min);
  for (std::size_t i = 0; i < kMaxWatchedCodes; ++i) {
    EXPECT_EQ(book.request(std::to_string(100000 + i), t0), CodeState::Waiting);
  }
  EXPECT_EQ(book.request("2330", t0), CodeState::Unknown);
  EXPECT_EQ(book.watchedCount(), kMaxWatchedCodes);
  EXPECT_LT(book.channels().size(), 8192u) << "the query's URL stays within a server's line";
}

}  // namespace
}  // namespace twticker::relay
