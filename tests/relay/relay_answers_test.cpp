// The real quote-relay against the fake of the exchange's service, its clock set: answers as the
// service really gives them (snapshots without a trade, limits that cannot be the exchange's, a
// trial without its price) and what the page and its state element make of each.
#include <gtest/gtest.h>

#include "core/quote_page.h"
#include "page_form/quote_state.h"
#include "relay_fixture.h"

namespace twticker::relay {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;

// A Wednesday in Taipei; the fake's quote date is set to it.
const std::string kDay = "20260114";
const std::string kMorning = kDay + "T102000";
const std::string kTrialBeforeTheOpen = kDay + "T084500";

std::vector<std::string> relayArgs(const FakeUpstream& upstream, const std::string& start) {
  return {"--upstream",       upstream.baseUrl(),
          "--window-ms",      "300",
          "--refresh-ms",     "100",
          "--backoff-ms",     "100",
          "--max-backoff-ms", "400",
          "--codes",          "2330",
          "--start-time",     start};
}

// 2330 as the service gives it, with `fields` (JSON members) in place of the same keys.
std::string entryWith(const std::string& fields) {
  return R"({"c":"2330","ex":"tse","n":"台積電","y":"1055.0000","u":"1160.0000",)"
         R"("w":"950.0000","t":"10:19:55","d":"20260114","b":"1060.0000_1055.0000_",)"
         R"("g":"5_7_","a":"1065.0000_","f":"3_","v":"19830",)" +
         fields + "}";
}

struct Seen {
  std::string page;
  QuoteExtraction cut;
  std::optional<QuoteDetails> details;
};

Seen seen(RelayProcess& relay) {
  Seen s;
  s.page = relay.page("/q/q?s=2330");
  s.cut = extractQuote(s.page, true);
  s.details = readQuoteDetails(s.page);
  return s;
}

struct AnswerCase {
  const char* label;
  std::string start;   // the relay's clock, Taipei
  std::string fields;  // what the entry says beside the fields above
  const char* price;   // the line's price cut
  const char* change;  // the line's change cut (Big5)
  QuoteState state;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.label; }

class RelayAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(RelayAnswers, TheLineAndItsStateSayWhatTheAnswerCanTell) {
  const AnswerCase& c = GetParam();
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  upstream.control("date=" + kDay);
  upstream.control("set=" + percentEncoded(entryWith(c.fields)));
  RelayProcess relay(folder, relayArgs(upstream, c.start));
  const Seen s = seen(relay);
  ASSERT_TRUE(s.details) << s.page << relay.log();
  EXPECT_EQ(s.cut.price, c.price);
  EXPECT_EQ(s.cut.change, std::string("  ") + c.change);
  EXPECT_EQ(s.details->state, c.state) << stateId(s.details->state);
}

// The change cell's Big5: "△" and "▽", the amount blank-padded to five bytes.
const std::string kRise = "\xA1\xB5";
const std::string kFall = "\xA1\xBE";

INSTANTIATE_TEST_SUITE_P(
    Limits, RelayAnswers,
    testing::Values(
        // Measured: a limit up and down far off-centre (1000 and 950 around 1055) made a fall to
        // 1000 read 漲停.
        AnswerCase{"limit_up_below_the_reference", kMorning,
                   R"("z":"1000.0000","u":"1000.0000","w":"950.0000")", "1000",
                   "\xA1\xBE"
                   "55.00",
                   QuoteState::Normal},
        // Measured: a limit down above the reference made a rise to 1060 read 跌停.
        AnswerCase{"limit_down_above_the_reference", kMorning, R"("z":"1060.0000","w":"1060.0000")",
                   "1060",
                   "\xA1\xB5"
                   "5.00 ",
                   QuoteState::Normal},
        // Measured: limits equal to the reference made an unchanged price read 漲停.
        AnswerCase{"limits_at_the_reference", kMorning,
                   R"("z":"1055.0000","u":"1055.0000","w":"1055.0000")", "1055", "0.00   ",
                   QuoteState::Normal},
        // An ex-dividend day: the reference 1000 below yesterday's 1055, and the limits around it
        // are the exchange's: the last trade at the limit up is 漲停.
        AnswerCase{"ex_dividend_limits_around_the_day_s_reference", kMorning,
                   R"("z":"1100.0000","u":"1100.0000","w":"900.0000","b":"1100.0000_","g":"99_")",
                   "1100",
                   "\xA1\xB5"
                   "45.00",
                   QuoteState::LimitUp},
        // No limits at all: the entry keeps its price, with no limit word.
        AnswerCase{"no_limits", kMorning, R"("z":"1065.0000","u":"-","w":"-")", "1065",
                   "\xA1\xB5"
                   "10.00",
                   QuoteState::Normal},
        // A trade a tick above the limit up is no trade of the day: the best bid is shown.
        AnswerCase{"trade_above_the_limit_up", kMorning, R"("z":"1165.0000")", "1060",
                   "\xA1\xB5"
                   "5.00 ",
                   QuoteState::Normal},
        // A trial before the open without a trial price: the reference, never the best bid.
        AnswerCase{"trial_without_its_price", kTrialBeforeTheOpen,
                   R"("z":"-","ts":"1","pz":"-","t":"08:44:55")", "1055", "0.00   ",
                   QuoteState::Trial},
        AnswerCase{"trial_price_past_the_limits", kTrialBeforeTheOpen,
                   R"("z":"-","ts":"1","pz":"1170.0000","t":"08:44:55")", "1055", "0.00   ",
                   QuoteState::Trial},
        AnswerCase{"trial_with_its_price", kTrialBeforeTheOpen,
                   R"("z":"-","ts":"1","pz":"1070.0000","t":"08:44:55")", "1070",
                   "\xA1\xB5"
                   "15.00",
                   QuoteState::Trial}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.label); });

// The fake service's own forms of 2330's answer (its table: a trade of 1065 at 13:30:00, bids
// 1060 and 1055, asks 1065 and 1070), read by the relay after the close.
struct FormCase {
  const char* label;
  std::vector<std::string> controls;  // the fake's /control queries
  const char* price;
  QuoteState state;
  PriceSource source;
  const char* time;
  std::size_t bids, asks;                // levels of the best five on the page
  std::string start = kDay + "T140000";  // the relay's clock, Taipei: after the close
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.label; }

class RelayFakeForms : public testing::TestWithParam<FormCase> {};

TEST_P(RelayFakeForms, EachFormOnThePage) {
  const FormCase& c = GetParam();
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  upstream.control("date=" + kDay);
  for (const std::string& control : c.controls) upstream.control(control);
  RelayProcess relay(folder, relayArgs(upstream, c.start));
  const Seen s = seen(relay);
  ASSERT_TRUE(s.details) << s.page << relay.log();
  EXPECT_EQ(s.cut.price, c.price);
  EXPECT_EQ(s.details->state, c.state) << stateId(s.details->state);
  EXPECT_EQ(s.details->source, c.source) << sourceId(s.details->source);
  EXPECT_EQ(s.details->time, c.time);
  EXPECT_EQ(s.details->bids.size(), c.bids);
  EXPECT_EQ(s.details->asks.size(), c.asks);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, RelayFakeForms,
    testing::Values(
        FormCase{"snapshot_with_a_trade",
                 {},
                 "1065",
                 QuoteState::Normal,
                 PriceSource::Trade,
                 "13:30:00",
                 2,
                 2},
        // Newer answers: no trade in the snapshot, the last one in "trade" a second before it.
        FormCase{"snapshot_without_a_trade_with_trade",
                 {"snapshot=2330:between"},
                 "1065",
                 QuoteState::Normal,
                 PriceSource::Trade,
                 "13:29:59",
                 2,
                 2},
        // Older answers: neither; the best bid, said to be one, at the answer's time.
        FormCase{"snapshot_without_a_trade_without_trade",
                 {"snapshot=2330:bare"},
                 "1060",
                 QuoteState::Normal,
                 PriceSource::Bid,
                 "13:30:00",
                 2,
                 2},
        // The same trade read at 10:00 of its day is one of the future: refused.
        FormCase{"trade_later_than_the_clock",
                 {"snapshot=2330:between"},
                 "1060",
                 QuoteState::Normal,
                 PriceSource::Bid,
                 "13:30:00",
                 2,
                 2,
                 kDay + "T100000"},
        FormCase{"ip_close_postponed",
                 {"ip=2330:4"},
                 "1065",
                 QuoteState::CloseDelayed,
                 PriceSource::Trade,
                 "13:30:00",
                 2,
                 2},
        FormCase{"ip_open_postponed",
                 {"ip=2330:5"},
                 "1065",
                 QuoteState::OpenDelayed,
                 PriceSource::Trade,
                 "13:30:00",
                 2,
                 2},
        FormCase{"ip_postponed_without_which",
                 {"ip=2330:6"},
                 "1065",
                 QuoteState::Postponed,
                 PriceSource::Trade,
                 "13:30:00",
                 2,
                 2},
        FormCase{"ip_trend_down",
                 {"ip=2330:1"},
                 "1065",
                 QuoteState::Normal,
                 PriceSource::Trade,
                 "13:30:00",
                 2,
                 2},
        FormCase{"ip_trend_up",
                 {"ip=2330:2"},
                 "1065",
                 QuoteState::Normal,
                 PriceSource::Trade,
                 "13:30:00",
                 2,
                 2},
        FormCase{"ip_undescribed",
                 {"ip=2330:7"},
                 "1065",
                 QuoteState::Normal,
                 PriceSource::Trade,
                 "13:30:00",
                 2,
                 2},
        FormCase{"five_levels",
                 {"levels=2330:5"},
                 "1065",
                 QuoteState::Normal,
                 PriceSource::Trade,
                 "13:30:00",
                 5,
                 5},
        FormCase{"one_level",
                 {"levels=2330:1"},
                 "1065",
                 QuoteState::Normal,
                 PriceSource::Trade,
                 "13:30:00",
                 1,
                 1},
        FormCase{"no_bids",
                 {"levels=2330:nobids"},
                 "1065",
                 QuoteState::Normal,
                 PriceSource::Trade,
                 "13:30:00",
                 0,
                 2},
        // No trade and no bid: the reference.
        FormCase{"no_bids_and_no_trade",
                 {"levels=2330:nobids", "snapshot=2330:bare"},
                 "1055",
                 QuoteState::Normal,
                 PriceSource::Reference,
                 "13:30:00",
                 0,
                 2},
        FormCase{"no_asks",
                 {"levels=2330:noasks"},
                 "1065",
                 QuoteState::Normal,
                 PriceSource::Trade,
                 "13:30:00",
                 2,
                 0}),
    [](const testing::TestParamInfo<FormCase>& info) { return std::string(info.param.label); });

// The best five as the page carries them: prices on the tick grid, a market order as 0.
TEST(RelayFakeForms, TheBestFiveLevelByLevel) {
  TempFolder folder;
  FakeUpstream upstream(folder, false);
  upstream.control("date=" + kDay);
  upstream.control("levels=2330:5");
  RelayProcess relay(folder, relayArgs(upstream, kDay + "T140000"));
  const Seen s = seen(relay);
  ASSERT_TRUE(s.details) << s.page;
  EXPECT_EQ(s.details->bids,
            (std::vector<DepthLevel>{
                {"1060", "10"}, {"1055", "11"}, {"1050", "12"}, {"1045", "13"}, {"1040", "14"}}));
  EXPECT_EQ(s.details->asks.front(), (DepthLevel{"1065", "10"}));
  EXPECT_EQ(s.details->asks.back(), (DepthLevel{"1085", "14"}));
  // A market order at the head of the bids, a level off the grid among the asks.
  upstream.control(
      "set=" +
      percentEncoded(entryWith(R"("z":"1065.0000","t":"13:30:00","b":"0.0000_1055.0000_",)"
                               R"("g":"9_7_","a":"1065.0000_1067.0000_1070.0000_","f":"3_4_5_")")));
  upstream.control("levels=2330:");
  ASSERT_TRUE(eventually(
      [&] {
        const auto d = seen(relay).details;
        return d && !d->bids.empty() && d->bids.front().price == "0";
      },
      10s))
      << relay.log();
  const Seen later = seen(relay);
  EXPECT_EQ(later.details->bids, (std::vector<DepthLevel>{{"0", "9"}, {"1055", "7"}}));
  EXPECT_EQ(later.details->asks, (std::vector<DepthLevel>{{"1065", "3"}, {"1070", "5"}}))
      << "1067 is off the grid of 5 from 1000 on";
  EXPECT_NE(relay.log().find("a malformed \"a\" (of 2330)"), std::string::npos) << relay.log();
}

}  // namespace
}  // namespace twticker::relay
