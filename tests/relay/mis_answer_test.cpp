// The service's answer read field by field: numbers, and every way an answer can be bad.
#include "quote-relay/mis_answer.h"

#include <gtest/gtest.h>

#include <string>

namespace twticker::relay {
namespace {

struct CentsCase {
  const char* text;
  std::optional<Cents> expected;
};

TEST(MisCents, ReadsTheServicesNumbers) {
  const CentsCase cases[] = {
      {"545.0000", 54500},
      {"8.7700", 877},
      {"17500.12", 1750012},
      {"3015", 301500},
      {"0.05", 5},
      {"22.1599", 2215},
      {"0", 0},
      {"-", std::nullopt},
      {"", std::nullopt},
      {".5", std::nullopt},
      {"1e3", std::nullopt},
      {"-5.00", std::nullopt},
      {"12.3.4", std::nullopt},
      {"1234567890.00", std::nullopt},
      {" 12", std::nullopt},
  };
  for (const CentsCase& c : cases) EXPECT_EQ(parseCents(c.text), c.expected) << c.text;
}

// A good entry; each bad case below changes one thing in it.
const std::string kStock =
    R"({"c":"2330","ex":"tse","n":"台積電","z":"1065.0000","y":"1055.0000","u":"1160.0000",)"
    R"("w":"950.0000","t":"13:30:00","d":"20260114","b":"1060.0000_1055.0000_","a":"-",)"
    R"("o":"1050.0000","h":"1070.0000","l":"1045.0000","v":"19830"})";

std::string answerWith(const std::string& entry, const std::string& rtcode = "0000") {
  return R"({"msgArray":[)" + entry + R"(],"rtcode":")" + rtcode + R"(","rtmessage":"OK"})";
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(MisAnswerGood, EveryFieldTheRelayUses) {
  const MisAnswer answer = parseMisAnswer(answerWith(kStock));
  ASSERT_EQ(answer.error, "");
  ASSERT_EQ(answer.quotes.size(), 1u);
  const MisQuote& q = answer.quotes[0];
  EXPECT_EQ(q.exchange, "tse");
  EXPECT_EQ(q.code, "2330");
  EXPECT_EQ(q.nameUtf8, "台積電");
  EXPECT_EQ(q.lastTrade, 106500);
  EXPECT_EQ(q.previousClose, 105500);
  EXPECT_EQ(q.limitUp, 116000);
  EXPECT_EQ(q.limitDown, 95000);
  EXPECT_EQ(q.bestBid, 106000);
  EXPECT_EQ(q.bestAsk, std::nullopt);
  EXPECT_EQ(q.high, 107000);
  EXPECT_EQ(q.volume, 19830);
  EXPECT_EQ(q.timeOfDay, "13:30");
  EXPECT_EQ(q.date, "20260114");
}

struct BadCase {
  const char* label;
  std::string body;
  const char* error;  // a part of the reason
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

class MisAnswerBad : public testing::TestWithParam<BadCase> {};

TEST_P(MisAnswerBad, WholeAnswerRefusedWithAReason) {
  const MisAnswer answer = parseMisAnswer(GetParam().body);
  EXPECT_TRUE(answer.quotes.empty());
  EXPECT_NE(answer.error.find(GetParam().error), std::string::npos) << answer.error;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MisAnswerBad,
    testing::Values(
        BadCase{"html", "\r\n<html><body>Service Unavailable</body></html>", "HTML"},
        BadCase{"not_json", "\x00\xffnot json{", "not JSON"}, BadCase{"empty", "", "not JSON"},
        BadCase{"cut_short", answerWith(kStock).substr(0, 80), "not JSON"},
        BadCase{"not_an_object", "[1,2,3]", "not a JSON object"},
        BadCase{"rtcode_error", answerWith(kStock, "5001"), "rtcode 5001"},
        BadCase{"no_rtcode", R"({"msgArray":[]})", "no rtcode"},
        BadCase{"no_msg_array", R"({"rtcode":"0000"})", "no msgArray"},
        BadCase{"entry_not_object", answerWith("17"), "not an object"},
        BadCase{"price_missing", answerWith(replaced(kStock, R"("y":"1055.0000",)", "")),
                "\"y\" missing"},
        BadCase{"price_not_text", answerWith(replaced(kStock, R"("y":"1055.0000")", R"("y":1055)")),
                "\"y\" missing"},
        BadCase{"price_not_numeric", answerWith(replaced(kStock, "1065.0000", "abc")),
                "\"z\" is not a number"},
        BadCase{"limit_not_numeric", answerWith(replaced(kStock, "1160.0000", "-")),
                "\"u\" is not a number"},
        BadCase{"name_missing", answerWith(replaced(kStock, R"("n":"台積電",)", "")),
                "\"n\" missing"},
        BadCase{"exchange_unknown", answerWith(replaced(kStock, R"("ex":"tse")", R"("ex":"nyse")")),
                "\"ex\""},
        BadCase{"time_garbled", answerWith(replaced(kStock, "13:30:00", "1:3")), "\"t\""},
        BadCase{"nested_too_deep", std::string(40, '[') + std::string(40, ']'), "too deep"},
        BadCase{"over_4_mb", answerWith(kStock) + std::string(kMaxAnswerBytes, ' '), "bytes"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.label); });

TEST(MisAnswerBounds, TooManyEntriesAndLongNames) {
  std::string entries;
  for (std::size_t i = 0; i <= kMaxAnswerEntries; ++i) entries += (i ? "," : "") + kStock;
  EXPECT_NE(parseMisAnswer(answerWith(entries)).error.find("too many"), std::string::npos);

  std::string longName;
  for (int i = 0; i < 40; ++i) longName += "台";  // 120 bytes
  const MisAnswer answer = parseMisAnswer(answerWith(replaced(kStock, "台積電", longName)));
  ASSERT_EQ(answer.error, "");
  EXPECT_EQ(answer.quotes[0].nameUtf8, longName.substr(0, 63)) << "cut on a character boundary";
}

}  // namespace
}  // namespace twticker::relay
