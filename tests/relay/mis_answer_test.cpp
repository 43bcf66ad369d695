// The service's answer read field by field: numbers, and every way an answer can be bad.
#include "relay/mis_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "mis_entry_fixture.h"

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
      {"-0.5", std::nullopt},
      {"+5", std::nullopt},
      {"12.3.4", std::nullopt},
      {"1234567890.00", std::nullopt},
      {" 12", std::nullopt},
  };
  for (const CentsCase& c : cases) EXPECT_EQ(parseCents(c.text), c.expected) << c.text;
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
  EXPECT_EQ(q.figures.bid, 106000);
  EXPECT_EQ(q.figures.ask, std::nullopt);
  EXPECT_EQ(q.figures.high, 107000);
  EXPECT_EQ(q.figures.volume, 19830);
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
        BadCase{"trailing_text", answerWith(kStock) + "x", "not JSON"},
        BadCase{"unclosed_list", R"({"rtcode":"0000","msgArray":[{}})", "not JSON"},
        BadCase{"not_an_object", "[1,2,3]", "not a JSON object"},
        BadCase{"rtcode_error", answerWith(kStock, "5001"), "rtcode 5001"},
        BadCase{"no_rtcode", R"({"msgArray":[]})", "no rtcode"},
        BadCase{"no_msg_array", R"({"rtcode":"0000"})", "no msgArray"},
        BadCase{"nested_nine_deep", answerWith("[[[[[[[1]]]]]]]"), "too deep"},
        BadCase{"nested_deep_in_another_key",
                R"({"rtcode":"0000","x":)" + std::string(40, '[') + std::string(40, ']') + "}",
                "too deep"},
        BadCase{"string_over_cap",
                answerWith(replaced(kStock, "台積電", std::string(kMaxJsonStringBytes + 1, 'A'))),
                "too long"},
        BadCase{"over_4_mb", answerWith(kStock) + std::string(kMaxAnswerBytes, ' '), "bytes"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.label); });

TEST(MisAnswerSession, RtcodeNineNineNineNineSaysTheSessionWasLost) {
  EXPECT_TRUE(parseMisAnswer(answerWith(kStock, "9999")).cookiesLost);
  EXPECT_FALSE(parseMisAnswer(answerWith(kStock, "5001")).cookiesLost);
  EXPECT_FALSE(parseMisAnswer(answerWith(kStock)).cookiesLost);
}

// A second good entry beside each bad one: the bad one is dropped with its reason, the good one
// is kept.
const std::string kOtherStock =
    R"({"c":"2317","ex":"tse","n":"鴻海","z":"201.0000","y":"205.5000","u":"226.0000",)"
    R"("w":"185.0000","t":"13:30:00","b":"200.5000_","a":"201.0000_"})";

struct EntryCase {
  const char* label;
  std::string entry;
  const char* why;  // a part of the reason
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.label; }

class MisEntryDropped : public testing::TestWithParam<EntryCase> {};

TEST_P(MisEntryDropped, ThatEntryAloneIsDroppedWithItsReason) {
  const MisAnswer answer = parseMisAnswer(answerWith(GetParam().entry + "," + kOtherStock));
  ASSERT_EQ(answer.error, "");
  ASSERT_EQ(answer.quotes.size(), 1u);
  EXPECT_EQ(answer.quotes[0].code, "2317");
  ASSERT_EQ(answer.dropped.size(), 1u);
  EXPECT_NE(answer.dropped[0].why.find(GetParam().why), std::string::npos) << answer.dropped[0].why;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MisEntryDropped,
    testing::Values(
        EntryCase{"not_an_object", "17", "not an object"},
        EntryCase{"reference_missing", replaced(kStock, R"("y":"1055.0000",)", ""), "\"y\""},
        EntryCase{"reference_not_text", replaced(kStock, R"("y":"1055.0000")", R"("y":1055)"),
                  "\"y\" is not text"},
        EntryCase{"reference_negative", replaced(kStock, R"("y":"1055.0000")", R"("y":"-0.5")"),
                  "\"y\""},
        EntryCase{"reference_zero", replaced(kStock, R"("y":"1055.0000")", R"("y":"0.0000")"),
                  "\"y\""},
        EntryCase{"price_not_numeric", replaced(kStock, "1065.0000", "abc"), "\"z\""},
        EntryCase{"price_negative", replaced(kStock, "1065.0000", "-0.99"), "\"z\""},
        EntryCase{"price_zero", replaced(kStock, "1065.0000", "0"), "\"z\""},
        EntryCase{"name_missing", replaced(kStock, R"("n":"台積電",)", ""), "no name"},
        EntryCase{"name_empty", replaced(kStock, "台積電", ""), "no name"},
        EntryCase{"name_not_utf8", replaced(kStock, "台積電", "\xA5\x78\xBF\x6E"), "UTF-8"},
        EntryCase{"name_lone_surrogate", replaced(kStock, "台積電", "\\ud800x"), "UTF-8"},
        EntryCase{"name_control_character", replaced(kStock, "台積電", "台\\u0007電"), "control"},
        EntryCase{"exchange_unknown", replaced(kStock, R"("ex":"tse")", R"("ex":"nyse")"),
                  "\"ex\""},
        EntryCase{"code_missing", replaced(kStock, R"("c":"2330",)", ""), "\"c\""},
        EntryCase{"time_garbled", replaced(kStock, "13:30:00", "1:3"), "\"t\""},
        EntryCase{"hour_70", replaced(kStock, "13:30:00", "70:00"), "\"t\""},
        EntryCase{"minute_60", replaced(kStock, "13:30:00", "13:60:00"), "\"t\""},
        EntryCase{"second_99", replaced(kStock, "13:30:00", "13:30:99"), "\"t\""},
        EntryCase{"hour_24", replaced(kStock, "13:30:00", "24:00:00"), "\"t\""},
        EntryCase{"no_second_colon", replaced(kStock, "13:30:00", "13:30.00"), "\"t\""},
        EntryCase{"name_of_blanks", replaced(kStock, "台積電", "   "), "no name"},
        EntryCase{"name_of_full_width_blanks", replaced(kStock, "台積電", "\u3000 \u3000"),
                  "no name"},
        // A code point below U+0800 in three bytes: no UTF-8, however it decodes.
        EntryCase{"name_overlong_three_bytes", replaced(kStock, "台積電", "\xE0\x81\xBF"),
                  "UTF-8"}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.label); });

TEST(MisEntryKept, PricesAtTheLimitsAndOddFieldsElsewhere) {
  for (const char* price : {"1160.0000", "950.0000", "-"}) {
    const MisAnswer answer = parseMisAnswer(answerWith(replaced(kStock, "1065.0000", price)));
    ASSERT_EQ(answer.error, "") << price;
    ASSERT_EQ(answer.quotes.size(), 1u) << price;
    EXPECT_TRUE(answer.quotes[0].stateFields.ignored.empty()) << price;
  }
  // Unknown keys of any JSON type, nested or not, and escapes in the name.
  const MisAnswer answer = parseMisAnswer(answerWith(
      replaced(replaced(kStock, R"("c":"2330")", R"("x":[{"y":[1,true,null]}],"c":"2330")"),
               "台積電", "\\u53f0\\u7a4d\\u96fb")));
  ASSERT_EQ(answer.error, "");
  ASSERT_EQ(answer.quotes.size(), 1u);
  EXPECT_EQ(answer.quotes[0].nameUtf8, "台積電");
}

// The time field is read within its length, whatever bytes lie past it: every length but 5 and 8
// is no time, even when the bytes after it would complete one.
TEST(MisTimeOfDay, ReadWithinItsLength) {
  const std::string_view full = "13:30:00";
  for (std::size_t length = 0; length <= full.size(); ++length) {
    const bool whole = length == 5 || length == 8;
    EXPECT_EQ(timeOfDayOf(full.substr(0, length)), whole ? "13:30" : "") << "length " << length;
  }
  const std::pair<const char*, const char*> cases[] = {
      {"00:00", "00:00"}, {"23:59:59", "23:59"}, {"24:00", ""},    {"24:00:00", ""},
      {"13:30x00", ""},   {"13:3000", ""},       {"1330:00", ""},  {"13:30:0x", ""},
      {"-1:30", ""},      {"13:60", ""},         {"13:30:60", ""}, {"ab:cd", ""}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(timeOfDayOf(text), expected) << text;
}

TEST(MisEntryKept, ALongStringInAFieldTheRelaySkipsLeavesTheAnswerGood) {
  const std::string note = R"("note":")" + std::string(kMaxJsonStringBytes * 4, 'x') + R"(",)";
  const MisAnswer answer =
      parseMisAnswer(answerWith(replaced(kStock, R"("c":)", note + R"("c":)")));
  ASSERT_EQ(answer.error, "");
  EXPECT_EQ(answer.quotes.size(), 1u);
  // Past the cap for skipped fields the answer is refused all the same.
  const std::string huge = R"("note":")" + std::string(kMaxSkippedStringBytes + 1, 'x') + R"(",)";
  EXPECT_NE(parseMisAnswer(answerWith(replaced(kStock, R"("c":)", huge + R"("c":)")))
                .error.find("too long"),
            std::string::npos);
}

// The service's rtcode ends up in the log: no byte of it may end the line or reach a terminal.
TEST(MisAnswerSession, AnRtcodeIsMadePrintableInTheError) {
  const MisAnswer answer = parseMisAnswer(answerWith(kStock, R"(50\n\u001b[31m\u00e9)"));
  EXPECT_EQ(answer.error, "rtcode 50\\x0A\\x1B[31m\\xC3\\xA9");
  for (const char c : answer.error) {
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << static_cast<int>(c);
  }
}

TEST(MisEntryKept, BidsAndAsksOutsideTheLimitsAreLeftOut) {
  // With a limit down of 0.01, the lowest there is, a tick below the limit is zero: a zero bid is
  // no bid there too.
  std::string lowest = kStock;
  for (const auto& [from, to] : {std::pair{R"("z":"1065.0000")", R"("z":"0.0100")"},
                                 std::pair{R"("y":"1055.0000")", R"("y":"0.0100")"},
                                 std::pair{R"("u":"1160.0000")", R"("u":"0.0200")"},
                                 std::pair{R"("w":"950.0000")", R"("w":"0.0100")"}}) {
    lowest = replaced(lowest, from, to);
  }
  for (const std::string& stock : {kStock, lowest}) {
    const MisAnswer answer = parseMisAnswer(answerWith(replaced(
        replaced(stock, "1060.0000_1055.0000_", "0.0000_"), R"("a":"-")", R"("a":"99999.0000_")")));
    ASSERT_EQ(answer.quotes.size(), 1u) << stock;
    EXPECT_EQ(answer.quotes[0].figures.bid, std::nullopt) << "a zero bid is no bid: " << stock;
    EXPECT_EQ(answer.quotes[0].figures.ask, std::nullopt) << stock;
  }
}

TEST(MisAnswerIndex, AnAnswerSaysWhetherTheIndexWasInIt) {
  const std::string index =
      R"({"c":"t00","ex":"tse","n":"發行量加權股價指數","z":"17500.1200","y":"17400.0000",)"
      R"("t":"13:30:00"})";
  EXPECT_TRUE(parseMisAnswer(answerWith(index + "," + kStock)).indexPresent);
  EXPECT_FALSE(parseMisAnswer(answerWith(kStock)).indexPresent);
  // Present even when its entry is dropped: the answer was not cut short.
  EXPECT_TRUE(parseMisAnswer(answerWith(replaced(index, "13:30:00", "99:99"))).indexPresent);
  EXPECT_FALSE(parseMisAnswer(answerWith(replaced(index, "tse", "otc"))).indexPresent);
}

std::string entries(std::size_t count, const std::string& entry) {
  std::string list;
  list.reserve(count * (entry.size() + 1));
  for (std::size_t i = 0; i < count; ++i) {
    if (i) list += ',';
    list += entry;
  }
  return list;
}

TEST(MisAnswerBounds, EntriesCountedAtTheCapAndOneMore) {
  EXPECT_EQ(parseMisAnswer(answerWith(entries(1024, kStock))).quotes.size(), 1024u);
  EXPECT_NE(parseMisAnswer(answerWith(entries(1025, kStock))).error.find("too many"),
            std::string::npos);
  EXPECT_NE(parseMisAnswer(answerWith(entries(1025, "{}"))).error.find("too many"),
            std::string::npos);
  // Refused at the entry past the cap, before what follows it is read: bytes that are no JSON
  // after it are never reached.
  EXPECT_NE(parseMisAnswer(answerWith(entries(1025, "{}") + ",@")).error.find("too many"),
            std::string::npos);
}

TEST(MisAnswerBounds, DepthAtTheCapAndOneMore) {
  // The answer's object and its list are two levels; the entry's value holds the rest.
  const auto nested = [](std::size_t levels) {
    return answerWith(R"({"x":)" + std::string(levels, '[') + std::string(levels, ']') + "}");
  };
  EXPECT_EQ(parseMisAnswer(nested(5)).error, "");
  EXPECT_NE(parseMisAnswer(nested(6)).error.find("too deep"), std::string::npos);
  static_assert(kMaxJsonDepth == 8);
}

// The worst shapes of a 4 MB answer are read in one pass (a reader that walks what it has read
// again after each entry takes minutes over these, and the test's time limit ends it).
TEST(MisAnswerBounds, FourMegabytesOfTheWorstShapesAreRefused) {
  const std::size_t budget = kMaxAnswerBytes - 64;
  const std::string emptyObjects = answerWith(entries(budget / 3, "{}"));
  EXPECT_NE(parseMisAnswer(emptyObjects).error.find("too many"), std::string::npos);
  const std::string elsewhere =
      R"({"rtcode":"0000","x":[)" + entries(budget / 3, "{}") + R"(],"msgArray":[]})";
  EXPECT_EQ(parseMisAnswer(elsewhere).error, "") << "not entries: skipped, in one pass";
  const std::string deep = answerWith(std::string(budget / 2, '[') + std::string(budget / 2, ']'));
  EXPECT_NE(parseMisAnswer(deep).error.find("too deep"), std::string::npos);
  const std::string hugeString = answerWith(R"({"n":")" + std::string(budget, 'A') + R"("})");
  EXPECT_NE(parseMisAnswer(hugeString).error.find("too long"), std::string::npos);
}

TEST(MisAnswerBounds, LongNamesAreCutOnACharacterBoundary) {
  std::string longName;
  for (int i = 0; i < 40; ++i) longName += "台";  // 120 bytes
  const MisAnswer answer = parseMisAnswer(answerWith(replaced(kStock, "台積電", longName)));
  ASSERT_EQ(answer.error, "");
  EXPECT_EQ(answer.quotes[0].nameUtf8, longName.substr(0, 63)) << "cut on a character boundary";
}

TEST(MisTick, PriceStepsOfTheExchanges) {
  const std::pair<Cents, Cents> cases[] = {{999, 1},     {1000, 5},    {4999, 5},   {5000, 10},
                                           {9999, 10},   {10000, 50},  {49999, 50}, {50000, 100},
                                           {99999, 100}, {100000, 500}};
  for (const auto& [price, tick] : cases) EXPECT_EQ(tickAt(price), tick) << price;
}

}  // namespace
}  // namespace twticker::relay
