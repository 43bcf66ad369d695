// quote-sim's pages cut by the ticker's own core: every listed code, the unknown code, the index.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "big5/big5.h"
#include "core/change_tone.h"
#include "core/index_text.h"
#include "core/quote_page.h"
#include "page_form/quote_state.h"
#include "quote-sim/pages.h"
#include "sim_numbers.h"
#include "site/format.h"
#include "site/pages.h"

namespace twticker::sim {
using namespace twticker::site;
namespace {

// The first `count` characters of a UTF-8 text.
std::string firstCharacters(std::string_view utf8, int count) {
  std::size_t end = 0;
  for (int i = 0; i < count && end < utf8.size(); ++i) {
    ++end;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
  }
  return std::string(utf8.substr(0, end));
}

SimulatedStock quoteAt(const Listing& listing, Cents price) {
  return SimulatedStock{
      &listing, big5::encode(listing.name), price, listing.reference, price, price, 1234};
}

struct DailyLimits {
  std::string_view code;
  Cents up;
  Cents down;
};

// Worked out for each listing apart from the simulator's rounding: the highest price of the tick
// grid at most 10% above the reference, and the lowest at least 10% below it.
constexpr DailyLimits kExpectedLimits[] = {
    {"2330", 114000, 93600}, {"2317", 22600, 18500},   {"2454", 140000, 115000},
    {"2303", 5750, 4710},    {"2412", 13450, 11050},   {"2882", 6970, 5710},
    {"0050", 20605, 16865},  {"0056", 4138, 3386},     {"00878", 2465, 2017},
    {"2002", 2615, 2145},    {"2881", 9480, 7760},     {"1301", 4965, 4065},
    {"1303", 4425, 3625},    {"1326", 4585, 3755},     {"6505", 6070, 4970},
    {"2308", 42400, 34700},  {"3008", 280500, 229500}, {"2891", 3915, 3205},
    {"2886", 4490, 3680},    {"2884", 2905, 2385},     {"2892", 3000, 2460},
    {"2880", 2810, 2300},    {"2885", 3450, 2830},     {"5880", 2955, 2425},
    {"2888", 1080, 887},     {"2834", 1475, 1215},     {"2801", 2000, 1640},
    {"1216", 8670, 7110},    {"2912", 29450, 24150},   {"1101", 3720, 3050},
    {"1402", 3530, 2890},    {"2207", 71700, 58700},   {"2105", 4925, 4035},
    {"9904", 3800, 3110},    {"2603", 20700, 17000},   {"2609", 7520, 6160},
    {"2615", 8600, 7040},    {"2618", 3880, 3180},     {"2610", 2500, 2050},
    {"2357", 59900, 49050},  {"2382", 31400, 25700},   {"3231", 11650, 9540},
    {"4938", 10600, 8690},   {"6669", 239500, 196500}, {"2301", 10800, 8860},
    {"2327", 64300, 52700},  {"2379", 56100, 45900},   {"3034", 52600, 43100},
    {"2345", 51400, 42150},  {"2395", 38700, 31700},   {"3711", 17400, 14300},
    {"2408", 6440, 5280},    {"2344", 2465, 2025},     {"2409", 1905, 1565},
    {"3481", 1670, 1370},    {"2323", 863, 707},       {"1314", 1055, 864},
    {"3045", 11900, 9770},   {"4904", 8870, 7270},
};

const DailyLimits* expectedLimits(std::string_view code) {
  for (const DailyLimits& limits : kExpectedLimits) {
    if (limits.code == code) return &limits;
  }
  return nullptr;
}

enum class Move { Unchanged, OneTickUp, OneTickDown, LimitUp, LimitDown };

Cents priceAfter(const Listing& l, const DailyLimits& limits, Move move) {
  switch (move) {
    case Move::OneTickUp:
      return tickUp(l.reference, l.kind);
    case Move::OneTickDown:
      return tickDown(l.reference, l.kind);
    case Move::LimitUp:
      return limits.up;
    case Move::LimitDown:
      return limits.down;
    case Move::Unchanged:
      break;
  }
  return l.reference;
}

class EveryListing : public testing::TestWithParam<std::size_t> {};

TEST_P(EveryListing, LimitsAndTheTickerCutsNamePriceChangeAndTime) {
  const Listing& l = listings()[GetParam()];
  const DailyLimits* limits = expectedLimits(l.code);
  ASSERT_NE(limits, nullptr) << l.code << " has no expected limits";
  EXPECT_EQ(limitUp(l.reference, l.kind), limits->up);
  EXPECT_EQ(limitDown(l.reference, l.kind), limits->down);
  const std::string expectedName = big5::encode(firstCharacters(l.name, 3));
  for (const Move move :
       {Move::Unchanged, Move::OneTickUp, Move::OneTickDown, Move::LimitUp, Move::LimitDown}) {
    const Cents price = priceAfter(l, *limits, move);
    SCOPED_TRACE(std::string(l.code) + " at " + decimal(price, 2));
    const QuoteExtraction cut = extractQuote(quotePage(quoteAt(l, price), "10:42"), true);

    EXPECT_EQ(cut.updateTime, std::string(kUpdateTimePrefix) + "10:42");
    EXPECT_EQ(cut.name, expectedName + "  ");

    const auto shown = parseCents(cut.price);
    ASSERT_TRUE(shown) << "price piece \"" << cut.price << "\"";
    EXPECT_EQ(shown->cents, truncated(price, shown->decimals)) << cut.price;

    ASSERT_EQ(cut.change.size(), 9u) << "two blanks and seven bytes";
    const std::string change = cut.change.substr(2);
    const Cents amount = price > l.reference ? price - l.reference : l.reference - price;
    std::string_view digits = change;
    if (price > l.reference) {
      EXPECT_EQ(change.substr(0, 2), kRiseMarker);
      digits.remove_prefix(2);
    } else if (price < l.reference) {
      EXPECT_EQ(change.substr(0, 2), kFallMarker);
      digits.remove_prefix(2);
    }
    const auto moved = parseCents(digits.substr(0, digits.find(' ')));
    ASSERT_TRUE(moved) << "change piece \"" << change << "\"";
    EXPECT_EQ(moved->cents, truncated(amount, moved->decimals)) << change;
  }
}

INSTANTIATE_TEST_SUITE_P(QuoteSim, EveryListing, testing::Range<std::size_t>(0, listings().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return "code_" + std::string(listings()[info.param].code);
                         });

// The state element changes no byte the ticker cuts, and says the walk's state and details.
TEST_P(EveryListing, TheStateElementLeavesTheCutAsItWasAndSaysTheLimits) {
  const Listing& l = listings()[GetParam()];
  const DailyLimits* limits = expectedLimits(l.code);
  ASSERT_NE(limits, nullptr);
  const std::pair<Move, QuoteState> moves[] = {{Move::Unchanged, QuoteState::Normal},
                                               {Move::OneTickUp, QuoteState::Normal},
                                               {Move::LimitUp, QuoteState::LimitUp},
                                               {Move::LimitDown, QuoteState::LimitDown}};
  for (const auto& [move, state] : moves) {
    const SimulatedStock quote = quoteAt(l, priceAfter(l, *limits, move));
    SCOPED_TRACE(std::string(l.code) + " at " + decimal(quote.price, 2));
    const std::string plain = quotePage(quote, "10:42");
    const std::string marked = quotePage(quote, "10:42", "10:42:07");
    EXPECT_EQ(readQuoteDetails(plain), std::nullopt);
    for (bool withTime : {false, true}) {
      const QuoteExtraction before = extractQuote(plain, withTime);
      const QuoteExtraction after = extractQuote(marked, withTime);
      EXPECT_EQ(after.updateTime, before.updateTime);
      EXPECT_EQ(quoteLine(after), quoteLine(before));
    }
    const std::optional<QuoteDetails> details = readQuoteDetails(marked);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->state, state);
    EXPECT_EQ(details->market, MarketState::Open);
    EXPECT_EQ(details->time, "10:42:07");
    EXPECT_EQ(details->volume, "1234");
    EXPECT_EQ(details->percent, percentText(quote.price, l.reference));
    EXPECT_EQ(details->bid, priceText(quote.price));
  }
}

// The element's words: the quote's own state, else the market's, so that the home page and a
// quote in the normal state still say in words what the market is doing.
TEST(SiteStateElement, SaysTheQuotesStateElseTheMarkets) {
  struct Case {
    QuoteState state;
    MarketState market;
    const char* words;
  };
  const Case cases[] = {{QuoteState::Normal, MarketState::Open, "交易中"},
                        {QuoteState::Normal, MarketState::Closed, "收盤"},
                        {QuoteState::Normal, MarketState::Holiday, "休市"},
                        {QuoteState::Normal, MarketState::Trial, "試撮"},
                        {QuoteState::LimitUp, MarketState::Open, "漲停"},
                        {QuoteState::Normal, MarketState::Unknown, ""}};
  for (const Case& c : cases) {
    QuoteDetails details;
    details.state = c.state;
    details.market = c.market;
    EXPECT_EQ(stateElement(details), std::string(kStateElementMarker) + stateAttributes(details) +
                                         ">" + big5::encode(c.words) + "</p>\n")
        << c.words;
  }
}

TEST(QuoteSimStatePercent, TwoDecimalsRoundedHalfAwayFromZeroWithTheSign) {
  EXPECT_EQ(percentText(105500, 104000), "+1.44");  // 1.4423...
  EXPECT_EQ(percentText(2985, 3000), "-0.50");
  EXPECT_EQ(percentText(3000, 3000), "0.00");
  EXPECT_EQ(percentText(40001, 40000), "0.00");   // 0.0025 % rounds to nothing: no sign
  EXPECT_EQ(percentText(20001, 20000), "+0.01");  // 0.005 % rounds up
  EXPECT_EQ(percentText(10001, 8000), "+25.01");  // 25.0125
  EXPECT_EQ(percentText(100, 0), "");
}

TEST(QuoteSimListings, AtLeastThirtyCodesEachOnceAndOnTheirGrid) {
  ASSERT_GE(listings().size(), 30u);
  std::vector<std::string_view> codes;
  for (const Listing& l : listings()) {
    EXPECT_TRUE(isOnTick(l.reference, l.kind)) << l.code;
    EXPECT_EQ(std::count(codes.begin(), codes.end(), l.code), 0) << l.code;
    codes.push_back(l.code);
  }
}

TEST(QuoteSimUnknownCode, NoSuchStockPageHoldsNoneOfTheMarkers) {
  const std::string page = unknownCodePage("9999<b>");
  EXPECT_NE(page.find(big5::encode("查無此股票資料：「9999b」")), std::string::npos);
  for (const char* marker : {"stkname", "nowrap>", "9999<"}) {
    EXPECT_EQ(page.find(marker), std::string::npos) << marker;
  }
  // Without markers the ticker shows the bytes at the same offsets from the page's start.
  const QuoteExtraction cut = extractQuote(page, true);
  EXPECT_EQ(cut.updateTime, std::string(kUpdateTimePrefix) + page.substr(6, 5));
  EXPECT_EQ(cut.name, page.substr(15, 6) + "  ");
  EXPECT_EQ(cut.price, page.substr(9, 5));
  EXPECT_EQ(cut.change, "  " + page.substr(26, 7));
}

struct IndexCase {
  const char* label;
  Cents offset;  // the market index's distance from its previous close
  std::string expected;
};

void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.label; }

class IndexPage : public testing::TestWithParam<IndexCase> {};

TEST_P(IndexPage, CaptionShowsRiseFallOrFlat) {
  std::vector<SimulatedIndex> indices;
  for (const IndexListing& listing : indexListings()) {
    indices.push_back(SimulatedIndex{&listing, big5::encode(listing.name), listing.reference});
  }
  indices[0].value += GetParam().offset;
  // The other indices move the other way; only the first change cell counts.
  for (std::size_t i = 1; i < indices.size(); ++i) indices[i].value -= GetParam().offset + 1;
  std::vector<SimulatedStock> stocks;
  for (const Listing& l : listings()) stocks.push_back(quoteAt(l, tickUp(l.reference, l.kind)));
  EXPECT_EQ(indexText(homePage(indices, stocks, "09:05")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    QuoteSim, IndexPage,
    testing::Values(IndexCase{"rise", 4567, std::string(kRiseText) + "45.67"},
                    IndexCase{"small_rise", 5, std::string(kRiseText) + "0.05 "},
                    IndexCase{"rise_of_hundreds", 12345, std::string(kRiseText) + "123.4"},
                    IndexCase{"fall", -20010, std::string(kFallText) + "200.1"},
                    IndexCase{"small_fall", -99, std::string(kFallText) + "0.99 "},
                    IndexCase{"flat", 0, std::string(kFlatText)}),
    [](const testing::TestParamInfo<IndexCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace twticker::sim
