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

}  // namespace
}  // namespace twticker::relay
