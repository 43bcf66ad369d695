// The relay's pages from fixture answers of the service, cut by the ticker's own core: name,
// price and change of each kind of quote, the unknown code, and the index in the caption.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "big5/big5.h"
#include "core/index_text.h"
#include "core/quote_page.h"
#include "page_form/quote_state.h"
#include "relay/mis_answer.h"
#include "relay/quote_book.h"
#include "relay/relay_pages.h"
#include "site/format.h"
#include "site/pages.h"
#include "site/site.h"
#include "support/fixtures.h"

namespace twticker::relay {
namespace {

using test::readFixture;

// A book that has asked for `codes` once and read the fixture answer.
QuoteBook bookAfter(const std::string& answerFile, const std::vector<std::string>& codes) {
  QuoteBook book(std::chrono::minutes(10));
  const auto now = Clock::now();
  book.requestIndex(now);
  for (const std::string& code : codes) book.request(code, now);
  const MisAnswer answer = parseMisAnswer(readFixture(answerFile));
  if (!answer.error.empty()) throw std::runtime_error(answer.error);
  book.apply(answer, book.nextQuery(now).codes, now);
  return book;
}

struct QuoteCase {
  const char* label;
  const char* code;
  const char* name;    // UTF-8: what the ticker's line shows of the name
  const char* price;   // the five (or four) bytes the ticker cuts
  const char* change;  // UTF-8: the seven bytes after the two blanks
};

void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.label; }

class RelayQuotePage : public testing::TestWithParam<QuoteCase> {};

TEST_P(RelayQuotePage, TickerCutsNamePriceChangeAndTime) {
  const QuoteCase& c = GetParam();
  const QuoteBook book = bookAfter("mis_answer_index_up.json", {c.code});
  ASSERT_EQ(book.state(c.code), CodeState::Known);
  const QuoteExtraction cut = extractQuote(quotePageOf(book, c.code), true);
  EXPECT_EQ(cut.updateTime, std::string(kUpdateTimePrefix) + "13:30");
  EXPECT_EQ(cut.name, big5::encode(c.name) + "  ");
  EXPECT_EQ(cut.price, c.price);
  EXPECT_EQ(cut.change, "  " + big5::encode(c.change));
  // The page with its state element, in every state of the market, cuts to the same bytes.
  for (const MarketState market : {MarketState::Closed, MarketState::Open, MarketState::Holiday}) {
    const PageMoment moment{secondOfDay(13, 31), market, Clock::now()};
    const std::string page = quotePageOf(book, c.code, false, &moment);
    ASSERT_NE(page.find(kStateElementMarker), std::string::npos);
    const QuoteExtraction withState = extractQuote(page, true);
    EXPECT_EQ(withState.updateTime, cut.updateTime);
    EXPECT_EQ(withState.name, cut.name);
    EXPECT_EQ(withState.price, cut.price);
    EXPECT_EQ(withState.change, cut.change);
    EXPECT_EQ(quoteLine(withState), quoteLine(cut));
  }
}

// The state each fixture quote carries after the close: 3231 closed at its upper limit with no
// ask, 2409 at its lower limit with no bid; the element says so with the quote's time.
TEST(RelayQuotePageState, LimitsAndTheQuoteTimeInTheElement) {
  const QuoteBook book = bookAfter("mis_answer_index_up.json", {"2330", "3231", "2409"});
  const PageMoment moment{secondOfDay(14, 0), MarketState::Closed, Clock::now()};
  const struct {
    const char* code;
    QuoteState state;
  } cases[] = {
      {"2330", QuoteState::Normal}, {"3231", QuoteState::LimitUp}, {"2409", QuoteState::LimitDown}};
  for (const auto& c : cases) {
    const auto details = readQuoteDetails(quotePageOf(book, c.code, false, &moment));
    ASSERT_TRUE(details) << c.code;
    EXPECT_EQ(details->state, c.state) << c.code;
    EXPECT_EQ(details->market, MarketState::Closed) << c.code;
    EXPECT_EQ(details->time, "13:30:00") << c.code;
  }
  EXPECT_EQ(readMarketState(homePageOf(book, false, MarketState::Holiday)), MarketState::Holiday);
  EXPECT_EQ(homePageOf(book).find(kStateElementMarker), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RelayQuotePage,
    testing::Values(QuoteCase{"rising_above_1000", "2330", "台積電", "1065", "△10.00"},
                    QuoteCase{"falling_100_to_1000", "2317", "鴻海", "201.0", "▽4.50 "},
                    QuoteCase{"flat", "2303", "聯電", "53.00", "0.00   "},
                    QuoteCase{"limit_up_no_ask", "3231", "緯創", "110.0", "△10.00"},
                    QuoteCase{"limit_down_no_bid", "2409", "友達", "13.50", "▽1.50 "},
                    QuoteCase{"no_trade_takes_best_bid", "2882", "國泰金", "60.10", "▽0.40 "},
                    QuoteCase{"no_trade_no_bid_takes_close", "2891", "中信金", "30.50", "0.00   "},
                    QuoteCase{"otc", "6488", "環球晶", "400.5", "△2.50 "},
                    QuoteCase{"etf_five_characters_seven_character_name", "00878", "國泰永",
                              "22.15", "△0.15 "},
                    QuoteCase{"below_10", "2888", "新光金", "8.77", "▽0.03 "},
                    QuoteCase{"between_100_and_1000", "2308", "台達電", "350.5", "△5.50 "},
                    QuoteCase{"otc_above_1000", "5274", "信驊", "3015", "△65.00"}),
    [](const testing::TestParamInfo<QuoteCase>& info) { return std::string(info.param.label); });

TEST(RelayUnknownCode, NeitherExchangeKnowsItSoItIsNotAskedForAgain) {
  const QuoteBook book = bookAfter("mis_answer_index_up.json", {"2330", "9999"});
  EXPECT_EQ(book.state("9999"), CodeState::Unknown);
  EXPECT_EQ(book.nextQuery(Clock::now()).channels.find("9999"), std::string::npos)
      << "asked for again before the recheck";
}

// A line or a caption that reads as words: none of the page's markup.
bool freeOfMarkup(std::string_view text) {
  return text.find_first_of("<>=\"") == std::string_view::npos;
}

// What the ticker's line shows for a code without a quote, in every state the relay can be in.
struct StatusCase {
  const char* label;
  const char* code;
  bool serviceFailing;
  const char* line;  // UTF-8: the ticker's whole line
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.label; }

class RelayStatusLine : public testing::TestWithParam<StatusCase> {};

TEST_P(RelayStatusLine, SaysWhyInWordsWhereTheQuoteStands) {
  const StatusCase& c = GetParam();
  // 2330 and the index are answered; 2454 has been asked for and waits for its first answer.
  QuoteBook book = bookAfter("mis_answer_index_up.json", {"2330", "9999", "123456", "00879"});
  book.request("2454", Clock::now());
  const QuoteExtraction cut = extractQuote(quotePageOf(book, c.code, c.serviceFailing), true);
  const std::string line = quoteLine(cut);
  EXPECT_EQ(line, big5::encode(c.line));
  EXPECT_EQ(cut.updateTime, std::string(kUpdateTimePrefix) + "--:--");
  EXPECT_TRUE(freeOfMarkup(line)) << line;
}

INSTANTIATE_TEST_SUITE_P(
    States, RelayStatusLine,
    testing::Values(
        StatusCase{"unknown_to_both_exchanges", "9999", false, "9999  查無         "},
        StatusCase{"unknown_while_the_service_fails", "9999", true, "9999  查無         "},
        StatusCase{"unknown_six_characters", "123456", false, "123456  查無         "},
        StatusCase{"unknown_five_characters", "00879", false, "00879   查無         "},
        StatusCase{"no_code_a_client_may_ask_for", "<b>2330", false, "b2330   查無         "},
        StatusCase{"empty_code", "", false, "?     查無         "},
        StatusCase{"first_answer_on_its_way", "2454", false, "2454  稍候         "},
        StatusCase{"service_out_of_reach_nothing_cached", "2454", true, "2454  離線         "},
        // Not in the table (never asked, or pushed out) is no answer: waiting, never unknown.
        StatusCase{"never_asked_for_service_out_of_reach", "3008", true, "3008  離線         "},
        StatusCase{"never_asked_for", "3008", false, "3008  稍候         "}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.label); });

TEST(RelayStatusLine, LastGoodQuoteStaysWithItsTimeWhileTheServiceFails) {
  const QuoteBook book = bookAfter("mis_answer_index_up.json", {"2330"});
  EXPECT_EQ(quotePageOf(book, "2330", true), quotePageOf(book, "2330", false));
  EXPECT_EQ(extractQuote(quotePageOf(book, "2330", true), true).updateTime,
            std::string(kUpdateTimePrefix) + "13:30");
}

TEST(RelayStatusCaption, IndexNotYetKnownReadsAsWords) {
  QuoteBook book(std::chrono::minutes(10));
  book.requestIndex(Clock::now());
  for (const bool failing : {false, true}) {
    const std::string caption = indexText(homePageOf(book, failing));
    EXPECT_EQ(caption, big5::encode(failing ? "加權指數 離線 " : "加權指數 稍候 "));
    EXPECT_TRUE(freeOfMarkup(caption)) << caption;
  }
  // The last good index stays while the service fails.
  const QuoteBook answered = bookAfter("mis_answer_index_up.json", {"2330"});
  EXPECT_EQ(indexText(homePageOf(answered, true)), std::string(kRiseText) + "100.1");
}

TEST(RelayLastTrade, NoTradeInTheSnapshotKeepsTheLastTradeSeen) {
  QuoteBook book = bookAfter("mis_answer_index_up.json", {"2317"});
  std::string second = readFixture("mis_answer_index_up.json");
  const std::string trade = "\"z\": \"201.0000\"";
  const std::size_t at = second.find(trade);
  ASSERT_NE(at, std::string::npos);
  second.replace(at, trade.size(), "\"z\": \"-\"");
  const MisAnswer answer = parseMisAnswer(second);
  ASSERT_EQ(answer.error, "");
  book.apply(answer, book.nextQuery(Clock::now()).codes, Clock::now());
  // The best bid (200.50) would be the price without the earlier trade.
  EXPECT_EQ(extractQuote(quotePageOf(book, "2317"), false).price, "201.0");
}

// A name from the service that holds markup: each page keeps the structure it has with a plain
// name, and the ticker cuts the name's own first characters (markup made full-width).
class RelayHostileName : public testing::TestWithParam<const char*> {};

TEST_P(RelayHostileName, ChangesNoPageStructureAndStaysTheNameInTheLine) {
  auto bookNamed = [](const std::string& jsonName) {
    std::string answer = readFixture("mis_answer_index_up.json");
    const std::string plain = "\"n\": \"鴻海\"";
    answer.replace(answer.find(plain), plain.size(), "\"n\": \"" + jsonName + "\"");
    QuoteBook book(std::chrono::minutes(10));
    const auto now = Clock::now();
    book.requestIndex(now);
    book.request("2317", now);
    const MisAnswer read = parseMisAnswer(answer);
    book.apply(read, book.nextQuery(now).codes, now);
    return book;
  };
  auto markup = [](const std::string& page) { return std::count(page.begin(), page.end(), '<'); };
  const QuoteBook plain = bookNamed("鴻海精密");
  const QuoteBook hostile = bookNamed(GetParam());
  ASSERT_EQ(hostile.state("2317"), CodeState::Known);
  const std::string page = quotePageOf(hostile, "2317");
  EXPECT_EQ(markup(page), markup(quotePageOf(plain, "2317"))) << page;
  EXPECT_EQ(markup(homePageOf(hostile)), markup(homePageOf(plain)));
  EXPECT_EQ(page.find(">999.99<"), std::string::npos) << "no cell of its own";
  const std::string name = site::harmlessName(hostile.quote("2317")->nameBig5);
  EXPECT_EQ(extractQuote(page, false).name, name.substr(0, 6) + "  ");
  EXPECT_EQ(extractQuote(page, false).price, "201.0") << "the price cell is still the price";
}

const char* const kHostileLabels[] = {"closing_cells", "closing_the_value", "entities",
                                      "brackets_among_big5"};

INSTANTIATE_TEST_SUITE_P(Names, RelayHostileName,
                         testing::Values(R"(</td><td>999.99</td>)", R"(\"><b>999.99</b>)",
                                         "A&amp;B'&lt;x", "鴻<海>"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(kHostileLabels[info.index]);
                         });

TEST(RelayHostileName, MarkupBecomesTheFullWidthBig5Forms) {
  EXPECT_EQ(site::harmlessName("<>&\"'" + big5::encode("鴻海")), big5::encode("＜＞＆”’鴻海"));
}

TEST(RelayLastTrade, NoValueInTheIndexSnapshotKeepsTheLastIndexValue) {
  QuoteBook book = bookAfter("mis_answer_index_up.json", {"2330"});
  const std::string before = indexText(homePageOf(book, false));
  ASSERT_EQ(before, std::string(kRiseText) + "100.1");
  std::string second = readFixture("mis_answer_index_up.json");
  const std::string value = "\"z\": \"17500.1200\"";
  second.replace(second.find(value), value.size(), "\"z\": \"-\"");
  const MisAnswer answer = parseMisAnswer(second);
  ASSERT_EQ(answer.error, "");
  book.apply(answer, book.nextQuery(Clock::now()).codes, Clock::now());
  EXPECT_EQ(indexText(homePageOf(book, false)), before) << "not yesterday's close";
}

struct IndexCase {
  const char* label;
  const char* answerFile;
  std::string caption;
};

void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.label; }

class RelayHomePage : public testing::TestWithParam<IndexCase> {};

TEST_P(RelayHomePage, CaptionShowsTheIndexRiseOrFall) {
  const QuoteBook book = bookAfter(GetParam().answerFile, {"2330", "2317", "2303"});
  EXPECT_EQ(indexText(homePageOf(book)), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RelayHomePage,
                         testing::Values(IndexCase{"index_up", "mis_answer_index_up.json",
                                                   std::string(kRiseText) + "100.1"},
                                         IndexCase{"index_down", "mis_answer_index_down.json",
                                                   std::string(kFallText) + "99.50"}),
                         [](const testing::TestParamInfo<IndexCase>& info) {
                           return std::string(info.param.label);
                         });

// The value cells of a quote page in their order, past the time and price cells and without the
// change cell: bid, ask, volume, reference, open, high, low.
std::vector<std::string> valueCells(const std::string& page) {
  const std::string open = "<td align=center nowrap>";
  std::vector<std::string> cells;
  for (auto at = page.find(open, page.find("nowrap><b>")); at != std::string::npos;
       at = page.find(open, at)) {
    at += open.size();
    if (page.compare(at, 5, "<font") != 0)
      cells.push_back(page.substr(at, page.find("</td>", at) - at));
  }
  return cells;
}

// A cell without a value carries the full-width dash (Big5 A1 D0), on a quote page and on a
// status page alike; a cell with a value carries the value.
TEST(RelayEmptyCell, CarriesTheFullWidthDash) {
  const std::string dash = "\xA1\xD0";
  site::StockPageData data;
  data.code = "2330";
  data.nameBig5 = "TSMC";
  data.timeOfDay = "10:42";
  data.price = 59500;
  data.reference = 58000;
  data.figures.bid = 59500;
  const std::vector<std::string> cells = valueCells(site::quotePage(data, site::Origin::Relayed));
  ASSERT_EQ(cells.size(), 7u);
  for (const std::size_t empty : {1u, 2u, 4u, 5u, 6u}) EXPECT_EQ(cells[empty], dash) << empty;
  EXPECT_NE(cells[0], dash);  // the bid
  EXPECT_NE(cells[3], dash);  // the reference
  EXPECT_EQ(valueCells(site::statusQuotePage("2330", "\xAC\x64\xB5\x4C")),
            std::vector<std::string>(7, dash));
}

// Pages that answer whatever asks: which page a path gets.
class NamedPages : public site::PageSource {
 public:
  std::string home() const override { return "home"; }
  std::string quote(std::string_view code) const override { return "quote " + std::string(code); }
  site::Origin origin() const override { return site::Origin::Relayed; }
  std::string_view software() const override { return "quote-relay"; }
};

TEST(RelaySiteRoutes, HomeUnderBothNamesQuotesByCodeAndNothingElse) {
  struct Case {
    const char* method;
    const char* target;
    int status;
    const char* body;  // nullptr: the site's own not-found page
    bool withBody;
  };
  const Case cases[] = {
      {"GET", "/", 200, "home", true},
      {"GET", "/index.html", 200, "home", true},
      {"HEAD", "/index.html", 200, "home", false},
      {"GET", "/q/q?s=2330", 200, "quote 2330", true},
      {"GET", "/index.htm", 404, nullptr, true},
      {"GET", "/index.html/", 404, nullptr, true},
      {"GET", "/q/index.html", 404, nullptr, true},
      {"POST", "/index.html", 501, nullptr, false},
  };
  const NamedPages pages;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target);
    const site::Response response = site::answer({c.method, c.target, "HTTP/1.0"}, pages);
    EXPECT_EQ(response.status, c.status);
    if (c.body) {
      EXPECT_EQ(response.body, c.body);
    }
    if (c.status != 501) {
      EXPECT_EQ(response.withBody, c.withBody);
    }
  }
}

}  // namespace
}  // namespace twticker::relay
