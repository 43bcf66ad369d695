// The page's form from both sides: each kind of page the quote sites write (src/site) cut by the
// ticker's cutter (src/core), with and without the state element.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/index_text.h"
#include "core/quote_page.h"
#include "page_form/page_form.h"
#include "page_form/quote_state.h"
#include "site/http.h"
#include "site/page_templates.h"
#include "site/pages.h"

namespace twticker {
namespace {

using site::Cents;
using site::ownBig5;

std::string inBig5(std::string_view utf8) { return ownBig5(utf8); }

QuoteDetails limitUpDetails() {
  QuoteDetails details;
  details.state = QuoteState::LimitUp;
  details.market = MarketState::Open;
  details.time = "10:42:05";
  return details;
}

struct QuoteCase {
  std::string label;
  std::string code;
  std::string nameUtf8;
  Cents price;
  Cents reference;
  std::string expectedLine;  // Big5, as the ticker's label holds it
};

// Names of two and three characters (the short and the whole name cut), prices of four and five
// bytes (the short and the whole price cut), a rise, a fall and an unchanged price.
std::vector<QuoteCase> quoteCases() {
  return {
      {"rise_three_character_name", "2330", "台積電", 105000, 103500,
       inBig5("台積電") + "  1050  " + std::string(kRiseMarker) + "15.00"},
      {"fall_two_character_name", "2303", "聯電", 5830, 5900,
       inBig5("聯電") + "  58.30  " + std::string(kFallMarker) + "0.70 "},
      {"unchanged", "0050", "元大台灣50", 18735, 18735, inBig5("元大台") + "  187.3  0.00   "},
  };
}

class QuotePageForm : public testing::TestWithParam<bool> {};

TEST_P(QuotePageForm, EveryQuoteLineIsCutAsWritten) {
  const bool withState = GetParam();
  for (const QuoteCase& c : quoteCases()) {
    SCOPED_TRACE(c.label);
    const std::string name = inBig5(c.nameUtf8);
    site::StockPageData data;
    data.code = c.code;
    data.nameBig5 = name;
    data.timeOfDay = "10:42";
    data.price = c.price;
    data.reference = c.reference;
    data.figures.bid = c.price;
    data.figures.volume = 1234;
    if (withState) data.details = limitUpDetails();
    for (const site::Origin origin : {site::Origin::Simulated, site::Origin::Relayed}) {
      const std::string page = site::quotePage(data, origin);
      const QuoteExtraction cut = extractQuote(page, true);
      EXPECT_EQ(cut.updateTime, std::string(kUpdateTimePrefix) + "10:42");
      EXPECT_EQ(quoteLine(cut), c.expectedLine);
      const std::optional<QuoteDetails> details = readQuoteDetails(page);
      ASSERT_EQ(details.has_value(), withState);
      if (withState) {
        EXPECT_EQ(details->state, QuoteState::LimitUp);
        EXPECT_EQ(details->market, MarketState::Open);
        EXPECT_EQ(details->time, "10:42:05");
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(StateElement, QuotePageForm, testing::Bool(),
                         [](const auto& info) { return info.param ? "with" : "without"; });

// A status page puts the code in the name's place and a word in the price's: the line reads as
// words, with blanks where the change stands.
TEST(StatusPageForm, EveryWordAndCodeWidthIsCutAsWritten) {
  for (const std::string_view word : {"稍候", "離線", "查無"}) {
    for (const auto& [code, shown] : {std::pair{"2330", "2330"}, std::pair{"00878", "00878 "},
                                      std::pair{"9", "9   "}, std::pair{"1234567", "123456"}}) {
      SCOPED_TRACE(std::string(code) + " " + std::string(word));
      const std::string page = site::statusQuotePage(code, inBig5(word));
      const QuoteExtraction cut = extractQuote(page, true);
      EXPECT_EQ(cut.updateTime, std::string(kUpdateTimePrefix) + "--:--");
      EXPECT_EQ(quoteLine(cut), std::string(shown) + "  " + inBig5(word) + "  " +
                                    std::string(kChangeCellWidth, ' '));
      EXPECT_FALSE(readQuoteDetails(page).has_value());
    }
  }
}

// An empty code's page, from either site: every cut is blank, so its line shows nothing.
TEST(EmptyCodePageForm, EveryCutIsBlankOnBothSites) {
  for (const site::Origin origin : {site::Origin::Simulated, site::Origin::Relayed}) {
    const std::string page = site::emptyCodePage(origin);
    const QuoteExtraction cut = extractQuote(page, true);
    EXPECT_EQ(cut.updateTime, std::string(kUpdateTimePrefix) + "--:--");
    EXPECT_EQ(quoteLine(cut), std::string(20, ' ')) << quoteLine(cut);
    EXPECT_FALSE(readQuoteDetails(page).has_value());
  }
}

// The unknown code's page carries none of the quote cells' markers, so the ticker's cuts fall
// back to the top of the page.
TEST(UnknownCodePageForm, CarriesNoQuoteMarkerAndIsCutFromItsTop) {
  const std::string page = site::unknownCodePage("9999");
  for (const std::string_view marker : {kTimeMarker, kNameMarker, kPriceMarker, kChangeMarker}) {
    EXPECT_EQ(page.find(marker), std::string::npos) << marker;
  }
  const QuoteExtraction cut = extractQuote(page, true);
  EXPECT_EQ(cut.updateTime, std::string(kUpdateTimePrefix) + "\n<hea");
  EXPECT_EQ(quoteLine(cut), "meta h  ead>\n  quiv=\"C");
  EXPECT_FALSE(readQuoteDetails(page).has_value());
}

struct HomeCase {
  std::string label;
  Cents value;
  std::string expectedText;  // the caption's index text
};

class HomePageForm : public testing::TestWithParam<MarketState> {};

TEST_P(HomePageForm, TheIndexAndTheMarketAreCutAsWritten) {
  const MarketState market = GetParam();
  const std::string indexName = inBig5("加權指數");
  const std::string stockName = inBig5("台積電");
  const std::vector<site::StockRowData> stocks{{"2330", stockName, 105000, 103500}};
  const std::vector<HomeCase> cases{
      {"rise", 2000000 + 4567, std::string(kRiseText) + "45.67"},
      {"fall", 2000000 - 99, std::string(kFallText) + "0.99 "},
      {"flat", 2000000, std::string(kFlatText)},
  };
  for (const HomeCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<site::IndexRowData> indices{{indexName, c.value, 2000000}};
    const std::string page =
        site::homePage(indices, stocks, "10:42", site::Origin::Relayed, market);
    EXPECT_EQ(indexText(page), c.expectedText);
    EXPECT_EQ(readMarketState(page), market);
  }
}

// The status home page: the index cell's class holds the words the caption shows.
TEST_P(HomePageForm, TheStatusWordsAndTheMarketAreCutAsWritten) {
  const MarketState market = GetParam();
  for (const std::string_view word : {"稍候", "離線"}) {
    std::string words = inBig5("加權指數 " + std::string(word));
    words.resize(kIndexWordsWidth, ' ');
    const std::string page = site::statusHomePage({}, words, site::Origin::Relayed, market);
    EXPECT_EQ(indexText(page), words);
    EXPECT_EQ(readMarketState(page), market);
  }
}

INSTANTIATE_TEST_SUITE_P(StateElement, HomePageForm,
                         testing::Values(MarketState::Unknown, MarketState::Open,
                                         MarketState::Holiday),
                         [](const auto& info) { return std::string(marketId(info.param)); });

// The paths a ticker asks for are the ones the site answers.
TEST(PathForm, TheTickersRequestIsTheSitesQuotePath) {
  const std::string request = std::string(kQuoteRequestPrefix) + "2330";
  EXPECT_EQ(site::pathOf(request), kQuotePagePath);
  EXPECT_EQ(site::queryValue(request, kCodeQueryKey), "2330");
  EXPECT_EQ(site::pathOf(kHomePath), kHomePath);
}

}  // namespace
}  // namespace twticker
