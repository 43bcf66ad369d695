// The state element: written attributes read back, hostile elements ignored field by field, and
// the details in words.
#include "page_form/quote_state.h"

#include <gtest/gtest.h>

#include <string>

namespace twticker {
namespace {

std::string element(const std::string& attributes, const std::string& words = "x") {
  return "<table>...</table>\n" + std::string(kStateElementMarker) + attributes + ">" + words +
         "</p>\n</body>";
}

QuoteDetails fullDetails() {
  QuoteDetails d;
  d.state = QuoteState::LimitUp;
  d.market = MarketState::Closed;
  d.time = "13:30:00";
  d.percent = "+9.96";
  d.volume = "23456";
  d.bid = "1055";
  d.ask = "";
  d.open = "1000";
  d.high = "1055";
  d.low = "995.00";
  return d;
}

TEST(QuoteStateTest, EveryStateAndMarketRoundTripsThroughItsId) {
  for (std::size_t i = 0; i < kQuoteStateCount; ++i) {
    const auto state = static_cast<QuoteState>(i);
    EXPECT_EQ(quoteStateFromId(stateId(state)), state) << i;
  }
  for (std::size_t i = 0; i < kMarketStateCount; ++i) {
    const auto market = static_cast<MarketState>(i);
    EXPECT_EQ(marketStateFromId(marketId(market)), market) << i;
  }
  EXPECT_EQ(quoteStateFromId("LIMIT-UP"), std::nullopt);
  EXPECT_EQ(marketStateFromId(""), std::nullopt);
}

TEST(QuoteStateTest, WrittenAttributesReadBackTheSameDetails) {
  QuoteDetails halted;
  halted.state = QuoteState::Halted;
  halted.market = MarketState::Open;
  halted.resume = "10:30:00";
  QuoteDetails stale;
  stale.state = QuoteState::Stale;
  stale.market = MarketState::Open;
  stale.staleSeconds = 75;
  for (const QuoteDetails& d : {fullDetails(), halted, stale, QuoteDetails{}}) {
    EXPECT_EQ(readQuoteDetails(element(stateAttributes(d))), d);
  }
}

TEST(QuoteStateTest, APageWithoutTheElementHasNoDetails) {
  EXPECT_EQ(readQuoteDetails("<html><body>nowrap><b>1055</b></body></html>"), std::nullopt);
  EXPECT_EQ(readQuoteDetails(""), std::nullopt);
  // Cut off before its tag closes.
  EXPECT_EQ(readQuoteDetails(std::string(kStateElementMarker) + " data-state=\"limit-up\""),
            std::nullopt);
  EXPECT_EQ(readMarketState("<html></html>"), MarketState::Unknown);
}

TEST(QuoteStateTest, AnUnknownStateIsNoStateAtAll) {
  // Never guessed: the page reads as one without the element.
  EXPECT_EQ(readQuoteDetails(element(" data-state=\"up-ish\" data-market=\"open\"")), std::nullopt);
  EXPECT_EQ(readQuoteDetails(element(" data-state=\"\"")), std::nullopt);
}

TEST(QuoteStateTest, MalformedFieldsAreIgnoredOneByOne) {
  struct Case {
    const char* attributes;
    QuoteDetails expected;
  };
  QuoteDetails base;
  base.state = QuoteState::LimitDown;
  auto with = [&](auto change) {
    QuoteDetails d = base;
    change(d);
    return d;
  };
  const Case cases[] = {
      {" data-state=\"limit-down\" data-time=\"24:00:00\"", base},
      {" data-state=\"limit-down\" data-time=\"13:30\"", base},
      {" data-state=\"limit-down\" data-time=\"13:30:00\"",
       with([](QuoteDetails& d) { d.time = "13:30:00"; })},
      {" data-state=\"limit-down\" data-market=\"lunch\"", base},
      {" data-state=\"limit-down\" data-pct=\"1.2.3\"", base},
      {" data-state=\"limit-down\" data-pct=\"-9.98\"",
       with([](QuoteDetails& d) { d.percent = "-9.98"; })},
      {" data-state=\"limit-down\" data-volume=\"12a\"", base},
      {" data-state=\"limit-down\" data-bid=\"-5\"", base},
      {" data-state=\"limit-down\" data-bid=\"<b>\"", base},
      {" data-state=\"limit-down\" data-ask=\"12345678901234567\"", base},
      // An age or a resume time belongs only to its own state.
      {" data-state=\"limit-down\" data-age=\"75\" data-resume=\"10:00:00\"", base},
      {" data-state=\"stale\" data-age=\"99999999999\"",
       with([](QuoteDetails& d) { d.state = QuoteState::Stale; })},
      {" data-state=\"limit-down\" data-unheard=\"1\"", base},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readQuoteDetails(element(c.attributes)), c.expected) << c.attributes;
  }
}

// What the price is and the best five, written and read back; a side with any level malformed,
// or with more than five, is none at all.
TEST(QuoteStateTest, ThePricesSourceAndTheBestFive) {
  QuoteDetails d = fullDetails();
  d.source = PriceSource::Bid;
  d.bids = {{"1055", "23"}, {"1050", "41"}, {"1045", "7"}, {"1040", "120"}, {"1035", "3"}};
  d.asks = {{"0", "5"}};
  EXPECT_EQ(readQuoteDetails(element(stateAttributes(d))), d);
  // The longest side the relay writes: nine-digit prices and lots.
  d.asks.assign(kMaxDepthLevels, DepthLevel{"999999999", "999999999"});
  EXPECT_EQ(readQuoteDetails(element(stateAttributes(d))), d);
  for (std::size_t i = 0; i < kPriceSourceCount; ++i) {
    const auto source = static_cast<PriceSource>(i);
    EXPECT_EQ(priceSourceFromId(sourceId(source)), source) << i;
  }
  struct Case {
    const char* attributes;
    std::vector<DepthLevel> bids;
    PriceSource source;
  };
  const Case cases[] = {
      {R"( data-state="normal" data-bids="1055:23,1050:41" data-source="trade")",
       {{"1055", "23"}, {"1050", "41"}},
       PriceSource::Trade},
      {R"( data-state="normal" data-bids="0:5" data-source="reference")",
       {{"0", "5"}},
       PriceSource::Reference},
      {R"( data-state="normal" data-bids="1055:23,1050" data-source="guess")",
       {},
       PriceSource::Unknown},
      {R"( data-state="normal" data-bids="1055:23,")", {}, PriceSource::Unknown},
      {R"( data-state="normal" data-bids="-5:23")", {}, PriceSource::Unknown},
      {R"( data-state="normal" data-bids="1055:2.3")", {}, PriceSource::Unknown},
      {R"( data-state="normal" data-bids="1055:")", {}, PriceSource::Unknown},
      {R"( data-state="normal" data-bids="1:1,2:2,3:3,4:4,5:5,6:6")", {}, PriceSource::Unknown},
      {R"( data-state="normal" data-bids="<b>:1")", {}, PriceSource::Unknown},
  };
  for (const Case& c : cases) {
    const auto read = readQuoteDetails(element(c.attributes));
    ASSERT_TRUE(read) << c.attributes;
    EXPECT_EQ(read->bids, c.bids) << c.attributes;
    EXPECT_EQ(read->source, c.source) << c.attributes;
  }
  const std::string tooLong =
      " data-state=\"normal\" data-bids=\"" + std::string(kMaxDepthValueBytes - 1, '1') + ":1\"";
  EXPECT_TRUE(readQuoteDetails(element(tooLong))->bids.empty());
}

// A session postponed without saying which is said as such.
TEST(QuoteStateTest, APostponedSessionWithoutWhich) {
  QuoteDetails d;
  d.state = QuoteState::Postponed;
  d.market = MarketState::Open;
  EXPECT_EQ(readQuoteDetails(element(stateAttributes(d)))->state, QuoteState::Postponed);
  EXPECT_EQ(detailsText(d), "延後 交易中");
}

// Why a line is stale or offline, and since when: written only when known, read back, and each
// malformed value left out on its own.
TEST(QuoteStateTest, TheReasonItsWaitAndTheLastGoodTimeRoundTripOrAreLeftOut) {
  QuoteDetails blocked;
  blocked.state = QuoteState::Stale;
  blocked.staleSeconds = 600;
  blocked.reason = std::string(kReasonBlocked);
  blocked.waitMinutes = 10;
  blocked.since = "13:28:35";
  EXPECT_EQ(readQuoteDetails(element(stateAttributes(blocked))), blocked);
  QuoteDetails offline;
  offline.reason = std::string(kReasonUnreachable);
  EXPECT_EQ(readQuoteDetails(element(stateAttributes(offline))), offline);
  EXPECT_EQ(stateAttributes(QuoteDetails{}).find("reason"), std::string::npos)
      << "a page without a reason stays as it was";
  QuoteDetails base;
  const auto with = [&](auto change) {
    QuoteDetails d = base;
    change(d);
    return d;
  };
  const struct {
    const char* attributes;
    QuoteDetails expected;
  } cases[] = {
      {" data-state=\"normal\" data-reason=\"refused\"",
       with([](QuoteDetails& d) { d.reason = "refused"; })},
      {" data-state=\"normal\" data-reason=\"tired\"", base},
      {" data-state=\"normal\" data-wait=\"1440\"",
       with([](QuoteDetails& d) { d.waitMinutes = 1440; })},
      {" data-state=\"normal\" data-wait=\"1441\"", base},
      {" data-state=\"normal\" data-wait=\"-1\"", base},
      {" data-state=\"normal\" data-wait=\"99999999999\"", base},
      {" data-state=\"normal\" data-since=\"25:00:00\"", base},
      {" data-state=\"normal\" data-since=\"09:00:05\"",
       with([](QuoteDetails& d) { d.since = "09:00:05"; })},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readQuoteDetails(element(c.attributes)), c.expected) << c.attributes;
  }
}

// Every time of the day is one, up to 23:59:59; past it, a time or a resume time is none.
TEST(QuoteStateTest, TimesRunToTheLastHourMinuteAndSecondOfTheDay) {
  auto halted = [](const std::string& time) {
    return readQuoteDetails(
        element(" data-state=\"halted\" data-time=\"" + time + "\" data-resume=\"" + time + "\""));
  };
  for (const std::string time : {"00:00:00", "23:00:00", "09:59:00", "13:29:59", "23:59:59"}) {
    const auto d = halted(time);
    ASSERT_TRUE(d) << time;
    EXPECT_EQ(d->time, time);
    EXPECT_EQ(d->resume, time);
    EXPECT_EQ(detailsText(*d), time + " 暫停 恢復 " + time);
  }
  for (const std::string time : {"24:00:00", "13:60:00", "13:29:60", "3:29:59", "13-29-59"}) {
    const auto d = halted(time);
    ASSERT_TRUE(d) << time;
    EXPECT_EQ(d->time, "") << time;
    EXPECT_EQ(d->resume, "") << time;
  }
}

// An age is whole seconds: a sign, a fraction or anything else makes it none.
TEST(QuoteStateTest, AStaleAgeIsSecondsNeverNegative) {
  auto age = [](const std::string& value) {
    return readQuoteDetails(element(" data-state=\"stale\" data-age=\"" + value + "\""))
        ->staleSeconds;
  };
  EXPECT_EQ(age("0"), 0);
  EXPECT_EQ(age("75"), 75);
  for (const std::string value : {"-5", "+5", "-0", "7.5", "5s", ""}) {
    EXPECT_EQ(age(value), std::nullopt) << value;
  }
}

TEST(QuoteStateTest, OnlyTheFirstElementCountsAndItsLengthIsBounded) {
  const std::string first = element(" data-state=\"trial\"");
  EXPECT_EQ(readQuoteDetails(first + element(" data-state=\"halted\""))->state, QuoteState::Trial);
  const std::string overlong = std::string(kStateElementMarker) +
                               std::string(kMaxStateElementBytes, ' ') +
                               " data-state=\"halted\">x</p>";
  EXPECT_EQ(readQuoteDetails(overlong), std::nullopt);
}

TEST(QuoteStateTest, TheHomePageSaysTheMarketsState) {
  EXPECT_EQ(readMarketState(element(" data-state=\"normal\" data-market=\"holiday\"")),
            MarketState::Holiday);
  EXPECT_EQ(readMarketState(element(" data-market=\"trial\"")), MarketState::Trial);
  // Before the day's first trial: 盤前, not the 收盤 of a session still to come.
  EXPECT_EQ(readMarketState(element(" data-market=\"pre-open\"")), MarketState::PreOpen);
  EXPECT_EQ(marketWords(MarketState::PreOpen), "盤前");
  EXPECT_EQ(readMarketState(element(" data-market=\"later\"")), MarketState::Unknown);
}

TEST(QuoteStateTest, DetailsInWords) {
  EXPECT_EQ(detailsText(fullDetails()),
            "(+9.96%) 量 23,456 張 買 1055 開 1000 高 1055 低 995.00 13:30:00 漲停 收盤");
  QuoteDetails halted;
  halted.state = QuoteState::Halted;
  halted.resume = "10:30:00";
  halted.market = MarketState::Open;
  EXPECT_EQ(detailsText(halted), "暫停 恢復 10:30:00 交易中");
  QuoteDetails stale;
  stale.state = QuoteState::Stale;
  stale.staleSeconds = 75;
  stale.time = "10:18:45";
  stale.volume = "7";
  EXPECT_EQ(detailsText(stale), "量 7 張 10:18:45 延遲 75 秒前");
  QuoteDetails trial;
  trial.state = QuoteState::Trial;
  trial.market = MarketState::Trial;
  EXPECT_EQ(detailsText(trial), "試撮");
  EXPECT_EQ(detailsText(QuoteDetails{}), "");
}

}  // namespace
}  // namespace twticker
