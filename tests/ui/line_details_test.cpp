// The words a quote line gives its tooltip and screen readers from its page's state element: a
// price that is no trade said so, and the best five as two rows (in the code's own English; the
// Chinese is the catalogue's, see translations_test.cpp).
#include <gtest/gtest.h>

#include "page_form/quote_state.h"
#include "ui/quote_line.h"

namespace twticker::test {
namespace {

// 台積電  595.0  △15.00, as the line holds it in Big5.
const QByteArray kLine =
    "\xA5\x78\xBF\x6E\xB9\x71  595.0  \xA1\xB5"
    "15.00";

// The details as the ticker reads them back from a page that carries `details`.
QuoteDetails asRead(const QuoteDetails& details) {
  const std::string page = std::string("<body>") + std::string(kStateElementMarker) +
                           stateAttributes(details) + ">x</p></body>";
  return readQuoteDetails(page).value_or(QuoteDetails{});
}

QString wordsFor(const QuoteDetails& details) {
  QuoteLine line(kLine, QRect(0, 0, 400, QuoteLine::kLineHeight), QuoteLine::Sizing::Fixed,
                 nullptr);
  line.setDetails("2330", asRead(details));
  EXPECT_EQ(line.toolTip(), line.accessibleDescription());
  return line.toolTip();
}

TEST(LineDetails, APriceThatIsNoTradeSaysWhatItIs) {
  QuoteDetails d;
  d.market = MarketState::Open;
  d.source = PriceSource::Bid;
  EXPECT_EQ(wordsFor(d), QString::fromUtf8("2330 台積電 595.0 △15.00 bid price trading"));
  d.source = PriceSource::Reference;
  EXPECT_EQ(wordsFor(d), QString::fromUtf8("2330 台積電 595.0 △15.00 reference price trading"));
  for (const PriceSource trade : {PriceSource::Trade, PriceSource::Unknown}) {
    d.source = trade;
    EXPECT_EQ(wordsFor(d), QString::fromUtf8("2330 台積電 595.0 △15.00 trading"));
  }
}

TEST(LineDetails, TheBestFiveAsTwoRows) {
  QuoteDetails d;
  d.market = MarketState::Open;
  d.source = PriceSource::Trade;
  d.time = "10:15:30";
  d.bids = {{"1010", "23"}, {"1005", "41"}, {"1000", "7"}, {"995.00", "120"}, {"994.00", "3"}};
  d.asks = {{"0", "5"}, {"1015", "12"}};
  EXPECT_EQ(wordsFor(d), QString::fromUtf8("2330 台積電 595.0 △15.00 10:15:30 trading\n"
                                           "Bid 1010×23 1005×41 1000×7 995.00×120 994.00×3\n"
                                           "Ask market×5 1015×12"));
  d.bids.clear();  // an empty side: no row
  EXPECT_EQ(wordsFor(d),
            QString::fromUtf8("2330 台積電 595.0 △15.00 10:15:30 trading\nAsk market×5 1015×12"));
}

}  // namespace
}  // namespace twticker::test
