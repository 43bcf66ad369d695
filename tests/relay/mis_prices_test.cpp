// The prices of an entry as the reader and the book take them: the last trade from "z" and
// "trade", the best bid as the fallback said to be one, and the best five.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "page_form/quote_state.h"
#include "relay/mis_answer.h"
#include "relay/quote_book.h"
#include "relay/quote_details.h"

namespace twticker::relay {
namespace {

using namespace std::chrono_literals;

// 0050 at 09:26 as the service gives it: no trade in the snapshot, the last one in "trade".
const std::string kSnapshot =
    R"({"c":"0050","ex":"tse","n":"元大台灣50","z":"-","s":"-","tv":"-","y":"115.9000",)"
    R"("u":"127.4500","w":"104.3500","t":"09:26:20","d":"20260114",)"
    R"("b":"115.9500_115.9000_115.8500_115.8000_115.7500_","g":"23_41_7_120_3_",)"
    R"("a":"116.0000_116.0500_","f":"12_30_",)"
    R"("trade":{"t":"09:26:19","v":35,"z":"116.0000","ft":20}})";

std::string answerWith(const std::string& entry) {
  return R"({"msgArray":[)" + entry + R"(],"rtcode":"0000"})";
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::logic_error("no " + from);
  text.replace(at, from.size(), to);
  return text;
}

// The answer came at 09:26:25 on its own day.
const AnswerMoment kMoment{"20260114", 9 * 3600 + 26 * 60 + 25};

MisQuote read(const std::string& entry, std::optional<AnswerMoment> moment = kMoment) {
  const MisAnswer answer = parseMisAnswer(answerWith(entry), moment);
  if (answer.quotes.size() != 1) throw std::logic_error("dropped: " + entry);
  return answer.quotes[0];
}

struct TradeCase {
  const char* label;
  std::string trade;  // the entry's "trade" member
  std::optional<Cents> price;
  const char* time;
  std::optional<std::int64_t> lots;
  std::vector<std::string> ignored;
};

void PrintTo(const TradeCase& c, std::ostream* os) { *os << c.label; }

class MisTrade : public testing::TestWithParam<TradeCase> {};

TEST_P(MisTrade, ReadFieldByField) {
  const TradeCase& c = GetParam();
  const MisQuote q =
      read(replaced(kSnapshot, R"({"t":"09:26:19","v":35,"z":"116.0000","ft":20})", c.trade));
  EXPECT_EQ(q.trade.has_value(), c.price.has_value());
  if (q.trade && c.price) {
    EXPECT_EQ(q.trade->price, *c.price);
    EXPECT_EQ(q.trade->time, c.time);
    EXPECT_EQ(q.trade->lots, c.lots);
  }
  EXPECT_EQ(q.stateFields.ignored, c.ignored);
}

INSTANTIATE_TEST_SUITE_P(
    Trades, MisTrade,
    testing::Values(TradeCase{"as_the_service_gives_it",
                              R"({"t":"09:26:19","v":35,"z":"116.0000","ft":20})",
                              11600,
                              "09:26:19",
                              35,
                              {}},
                    TradeCase{"volume_as_text",
                              R"({"t":"09:26:19","v":"35","z":"116.0000"})",
                              11600,
                              "09:26:19",
                              35,
                              {}},
                    TradeCase{"volume_no_number",
                              R"({"t":"09:26:19","v":"x5","z":"116.0000"})",
                              11600,
                              "09:26:19",
                              std::nullopt,
                              {"trade.v"}},
                    TradeCase{"volume_negative",
                              R"({"t":"09:26:19","v":-35,"z":"116.0000"})",
                              11600,
                              "09:26:19",
                              std::nullopt,
                              {"trade.v"}},
                    TradeCase{"volume_missing",
                              R"({"t":"09:26:19","z":"116.0000"})",
                              11600,
                              "09:26:19",
                              std::nullopt,
                              {}},
                    TradeCase{"none", R"("-")", std::nullopt, "", std::nullopt, {}},
                    TradeCase{"empty", R"({})", std::nullopt, "", std::nullopt, {}},
                    TradeCase{
                        "not_an_object", R"([1,2])", std::nullopt, "", std::nullopt, {"trade"}},
                    TradeCase{"price_past_the_limit_up",
                              R"({"t":"09:26:19","v":35,"z":"127.5000"})",
                              std::nullopt,
                              "",
                              std::nullopt,
                              {"trade.z"}},
                    TradeCase{"price_no_number",
                              R"({"t":"09:26:19","v":35,"z":"-"})",
                              std::nullopt,
                              "",
                              std::nullopt,
                              {"trade.z"}},
                    TradeCase{"price_zero",
                              R"({"t":"09:26:19","v":35,"z":"0.0000"})",
                              std::nullopt,
                              "",
                              std::nullopt,
                              {"trade.z"}},
                    TradeCase{"time_before_the_open",
                              R"({"t":"08:59:59","v":35,"z":"116.0000"})",
                              std::nullopt,
                              "",
                              std::nullopt,
                              {"trade.t"}},
                    TradeCase{"time_a_minute_ahead",
                              R"({"t":"09:27:25","v":35,"z":"116.0000"})",
                              11600,
                              "09:27:25",
                              35,
                              {}},
                    TradeCase{"time_in_the_future",
                              R"({"t":"09:27:26","v":35,"z":"116.0000"})",
                              std::nullopt,
                              "",
                              std::nullopt,
                              {"trade.t"}},
                    TradeCase{"time_malformed",
                              R"({"t":"9:26:19","v":35,"z":"116.0000"})",
                              std::nullopt,
                              "",
                              std::nullopt,
                              {"trade.t"}},
                    TradeCase{"time_as_a_number",
                              R"({"t":92619,"v":35,"z":"116.0000"})",
                              std::nullopt,
                              "",
                              std::nullopt,
                              {"trade.t"}},
                    TradeCase{"time_missing",
                              R"({"v":35,"z":"116.0000"})",
                              std::nullopt,
                              "",
                              std::nullopt,
                              {"trade.t"}},
                    TradeCase{"a_field_nested",
                              R"({"t":"09:26:19","v":{"x":1},"z":"116.0000"})",
                              11600,
                              "09:26:19",
                              std::nullopt,
                              {"trade"}}),
    [](const testing::TestParamInfo<TradeCase>& info) { return std::string(info.param.label); });

TEST(MisTrade, ALaterTimeOfAnotherDayIsNoFuture) {
  // The weekend's answer: Friday's 13:30 trade read on Saturday at 10:00.
  const MisQuote q =
      read(replaced(replaced(kSnapshot, "09:26:19", "13:30:00"), "20260114", "20260109"),
           AnswerMoment{"20260110", 10 * 3600});
  ASSERT_TRUE(q.trade);
  EXPECT_EQ(q.trade->time, "13:30:00");
  // Without a moment (the fixture answers) no time is in the future.
  EXPECT_TRUE(read(replaced(kSnapshot, "09:26:19", "13:30:00"), std::nullopt).trade);
}

struct LevelsCase {
  const char* label;
  const char* prices;
  const char* volumes;
  std::vector<BookLevel> levels;
  bool refused;
};

TEST(MisBestFive, LevelsReadEachCheckedOnItsOwn) {
  const LevelsCase cases[] = {
      {"five",
       "115.9500_115.9000_115.8500_115.8000_115.7500_",
       "23_41_7_120_3_",
       {{11595, 23}, {11590, 41}, {11585, 7}, {11580, 120}, {11575, 3}},
       false},
      {"two", "115.9500_115.9000_", "23_41_", {{11595, 23}, {11590, 41}}, false},
      {"empty_side", "-", "-", {}, false},
      {"nothing", "", "", {}, false},
      {"market_order_first", "0.0000_115.9000_", "8_41_", {{0, 8}, {11590, 41}}, false},
      {"off_the_tick_grid",
       "115.9500_115.9300_115.9000_",
       "23_5_41_",
       {{11595, 23}, {11590, 41}},
       true},
      {"past_the_limit", "127.5000_115.9000_", "23_41_", {{11590, 41}}, true},
      {"volume_missing", "115.9500_115.9000_", "23_", {{11595, 23}}, true},
      {"volume_no_number", "115.9500_", "x_", {}, true},
      {"six_levels_read_five",
       "115.9500_115.9000_115.8500_115.8000_115.7500_115.7000_",
       "1_2_3_4_5_6_",
       {{11595, 1}, {11590, 2}, {11585, 3}, {11580, 4}, {11575, 5}},
       false},
      {"no_trailing_separator", "115.9500_115.9000", "23_41", {{11595, 23}, {11590, 41}}, false},
  };
  for (const LevelsCase& c : cases) {
    const std::string entry =
        replaced(replaced(kSnapshot, "115.9500_115.9000_115.8500_115.8000_115.7500_", c.prices),
                 "23_41_7_120_3_", c.volumes);
    const MisQuote q = read(entry);
    EXPECT_EQ(q.bids, c.levels) << c.label;
    const bool refused = std::find(q.stateFields.ignored.begin(), q.stateFields.ignored.end(),
                                   "b") != q.stateFields.ignored.end();
    EXPECT_EQ(refused, c.refused) << c.label;
  }
  const MisQuote asks = read(kSnapshot);
  EXPECT_EQ(asks.asks, (std::vector<BookLevel>{{11600, 12}, {11605, 30}}));
}

// The book: the newest of the trades held and given, the best bid only without one.
class BookTrades : public testing::Test {
 protected:
  const ServiceStockQuote& answer(const std::string& entry) {
    const MisAnswer parsed = parseMisAnswer(
        R"({"rtcode":"0000","msgArray":[{"c":"t00","ex":"tse","n":"指數","z":"17500.00",)"
        R"("y":"17400.00","t":"09:26:20"},)" +
            entry + "]}",
        kMoment);
    EXPECT_EQ(parsed.quotes.size(), 2u) << entry;
    m_book.apply(parsed, m_book.nextQuery(m_now).codes, m_now);
    return *m_book.quote("0050");
  }
  void SetUp() override { m_book.request("0050", m_now); }

  std::size_t logged(const std::string& part) const {
    return static_cast<std::size_t>(std::count_if(m_log.begin(), m_log.end(), [&](auto& line) {
      return line.find(part) != std::string::npos;
    }));
  }

  Clock::time_point m_now = Clock::time_point() + 1000h;
  std::vector<std::string> m_log;
  QuoteBook m_book{10min, 5min, [this](std::string_view line) { m_log.emplace_back(line); }};
};

TEST_F(BookTrades, ASnapshotWithoutATradeTakesTheTradeGiven) {
  const ServiceStockQuote& q = answer(kSnapshot);
  EXPECT_EQ(q.price, 11600) << "the last trade, not the best bid 115.95";
  EXPECT_EQ(q.priceSource, PriceSource::Trade);
  EXPECT_EQ(q.lastTradeTime, "09:26:19");
  EXPECT_EQ(q.lastTradeLots, 35);
  EXPECT_EQ(q.timeOfDay, "09:26");
  const auto page =
      pageDataWithState("0050", q, PageMoment{kMoment.second, MarketState::Open, m_now});
  ASSERT_TRUE(page.details);
  EXPECT_EQ(page.details->time, "09:26:19") << "the trade's time, not the answer's";
  EXPECT_EQ(page.details->source, PriceSource::Trade);
  EXPECT_EQ(page.details->bids.size(), 5u);
  EXPECT_EQ(page.details->bids[0], (DepthLevel{"115.95", "23"}));
  EXPECT_EQ(page.details->asks, (std::vector<DepthLevel>{{"116.00", "12"}, {"116.05", "30"}}));
}

TEST_F(BookTrades, ANewerTradeReplacesTheOneHeldAnOlderOneDoesNot) {
  answer(kSnapshot);
  const std::string later = replaced(replaced(kSnapshot, "09:26:19", "09:26:24"),
                                     R"("z":"116.0000")", R"("z":"116.0500")");
  EXPECT_EQ(answer(later).price, 11605) << "a later trade";
  EXPECT_EQ(answer(kSnapshot).price, 11605) << "an earlier trade keeps the later one held";
  // "z" in a snapshot is a trade at the snapshot's time, later than the one in "trade".
  const std::string withZ =
      replaced(replaced(kSnapshot, R"("z":"-")", R"("z":"115.9500")"), "09:26:20", "09:26:25");
  const ServiceStockQuote& q = answer(withZ);
  EXPECT_EQ(q.price, 11595);
  EXPECT_EQ(q.lastTradeTime, "09:26:25");
  // A trade refused (a time in the future) leaves the one held.
  EXPECT_EQ(answer(replaced(kSnapshot, "09:26:19", "09:40:00")).price, 11595);
}

TEST_F(BookTrades, WithoutAnyTradeTheBestBidIsShownAndSaidToBeOne) {
  const std::string noTrade =
      replaced(kSnapshot, R"(,"trade":{"t":"09:26:19","v":35,"z":"116.0000","ft":20})", "");
  const ServiceStockQuote& q = answer(noTrade);
  EXPECT_EQ(q.price, 11595);
  EXPECT_EQ(q.priceSource, PriceSource::Bid);
  EXPECT_EQ(q.timeOfDay, "09:26") << "the answer's time, without a trade";
  const auto page =
      pageDataWithState("0050", q, PageMoment{kMoment.second, MarketState::Open, m_now});
  EXPECT_EQ(page.details->source, PriceSource::Bid);
  EXPECT_EQ(page.details->time, "09:26:20");
  EXPECT_EQ(page.reference, 11590) << "the change from the bid, against the reference";
  // Neither a trade nor a bid: the reference, said to be one.
  const ServiceStockQuote& bare =
      answer(replaced(replaced(noTrade, "115.9500_115.9000_115.8500_115.8000_115.7500_", "-"),
                      "23_41_7_120_3_", "-"));
  EXPECT_EQ(bare.price, 11590);
  EXPECT_EQ(bare.priceSource, PriceSource::Reference);
}

// Limits that cannot be the exchange's leave the code its price and say so once, and again when
// they change.
TEST_F(BookTrades, AnEntryWithoutUsableLimitsKeepsItsPriceAndSaysSo) {
  const std::string offCentre = replaced(kSnapshot, R"("w":"104.3500")", R"("w":"120.0000")");
  EXPECT_EQ(answer(offCentre).price, 11600);
  EXPECT_FALSE(m_book.quote("0050")->limitUp);
  answer(offCentre);
  EXPECT_EQ(logged("0050: no usable day's limits"), 1u);
  EXPECT_EQ(answer(kSnapshot).limitUp, 12745);
  EXPECT_EQ(logged("0050: its day's limits are usable again"), 1u);
  answer(replaced(kSnapshot, R"("u":"127.4500","w":"104.3500")", R"("u":"-","w":"-")"));
  EXPECT_EQ(logged("0050: no usable day's limits"), 2u);
  EXPECT_EQ(m_book.state("0050"), CodeState::Known);
}

TEST_F(BookTrades, ATradeOfAnotherDayIsForgotten) {
  answer(kSnapshot);
  const std::string nextDay = replaced(
      replaced(kSnapshot, R"(,"trade":{"t":"09:26:19","v":35,"z":"116.0000","ft":20})", ""),
      "20260114", "20260115");
  const ServiceStockQuote& q = answer(nextDay);
  EXPECT_EQ(q.priceSource, PriceSource::Bid) << "yesterday's trade is no trade of today";
  EXPECT_EQ(q.price, 11595);
}

}  // namespace
}  // namespace twticker::relay
