// Quote page extraction: markers, fixed offsets, probe tests and the missing-marker fallback.
#include "core/quote_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "test_files.h"

namespace twticker {
namespace {

using namespace std::string_literals;

constexpr std::string_view kAlphabet40 = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";

// Big5 names and signs used below.
const std::string kTsmc = "\xA5\x78\xBF\x6E\xB9\x71";  // 台積電, three characters
const std::string kCsc = "\xA4\xA4\xBF\xFB";           // 中鋼, two characters
const std::string kUp = "\xA1\xB5";                    // △
const std::string kDown = "\xA1\xBE";                  // ▽

std::string nameInput(const std::string& name) {
  return "<input type=hidden name=\"stkname\" value=\"" + name + "\">";
}

TEST(ExtractQuoteTest, BodyWithoutMarkersCutsAtTheOffsetsFromTheStart) {
  ASSERT_EQ(kAlphabet40.size(), 40u);
  const QuoteExtraction q = extractQuote(kAlphabet40, true);
  EXPECT_EQ(q.updateTime, "Update TIME:  ghijk");  // bytes 7 to 11
  EXPECT_EQ(q.name, "pqrstu  ");                   // bytes 16 to 21; 5th byte t is no '"'
  EXPECT_EQ(q.price, "jklmn");                     // bytes 10 to 14; 5th byte n is no '<'
  EXPECT_EQ(q.change, "  0123456");                // bytes 27 to 33
  EXPECT_EQ(quoteLine(q), "pqrstu  jklmn  0123456");
}

TEST(ExtractQuoteTest, FiveByteBodyGivesEmptyPiecesButKeepsTheSeparators) {
  const QuoteExtraction q = extractQuote("abcde", true);
  EXPECT_EQ(q.updateTime, "Update TIME:  ");
  EXPECT_EQ(q.name, "  ");
  EXPECT_EQ(q.price, "");
  EXPECT_EQ(q.change, "  ");
  EXPECT_EQ(quoteLine(q), "    ");
}

TEST(ExtractQuoteTest, EmptyBodyGivesFourSpaces) {
  const QuoteExtraction q = extractQuote("", true);
  EXPECT_EQ(q.updateTime, "Update TIME:  ");
  EXPECT_EQ(quoteLine(q), "    ");
}

TEST(ExtractQuoteTest, UpdateTimeOnlyWhenAskedFor) {
  EXPECT_EQ(extractQuote(kAlphabet40, false).updateTime, std::nullopt);
  EXPECT_EQ(quoteLine(extractQuote(kAlphabet40, false)),
            quoteLine(extractQuote(kAlphabet40, true)));
}

TEST(ExtractQuoteTest, NameReplacesAndThePricesAndChangeAppend) {
  const QuoteExtraction q =
      extractQuote(nameInput(kTsmc) +
                       "<td align=center nowrap>13:30</td><td align=center nowrap><b>595.0</b>"
                       "</td><td align=center nowrap><font color=#ff0000>" +
                       kUp + "15.00</font></td>",
                   true);
  // The name piece is the whole text of the first write; the later two carry no name.
  EXPECT_EQ(q.name, kTsmc + "  ");
  EXPECT_EQ(q.price, "595.0");
  EXPECT_EQ(q.change, "  " + kUp + "15.00");
  EXPECT_EQ(q.updateTime, "Update TIME:  13:30");
  EXPECT_EQ(quoteLine(q), q.name + q.price + q.change);
  EXPECT_EQ(quoteLine(q), kTsmc + "  595.0  " + kUp + "15.00");
}

TEST(ExtractQuoteTest, TwoCharacterNameLeavesADoubleQuoteAsFifthProbeByte) {
  EXPECT_EQ(extractQuote(nameInput(kCsc), false).name, kCsc + "  ");
}

TEST(ExtractQuoteTest, NameOfMoreThanThreeCharactersShowsItsFirstThree) {
  const std::string fourChars = kTsmc + "\xA4\xA4";
  EXPECT_EQ(extractQuote(nameInput(fourChars), false).name, kTsmc + "  ");
}

TEST(ExtractQuoteTest, OneCharacterNameShowsTheBytesBehindIt) {
  // The probe is "\xA4\xA4\">x": its 5th byte is x, so six bytes are asked for (five remain).
  EXPECT_EQ(extractQuote(nameInput("\xA4\xA4") + "x", false).name, "\xA4\xA4\">x  ");
}

TEST(ExtractQuoteTest, BodyEndingAtTheNamesThirdByteGivesThoseThreeBytes) {
  const std::string body = "name=\"stkname\" value=\"" + kTsmc.substr(0, 3);
  const QuoteExtraction q = extractQuote(body, false);
  EXPECT_EQ(q.name, kTsmc.substr(0, 3) + "  ");
}

TEST(ExtractQuoteTest, FourBytePriceIsFollowedByALessThanSign) {
  EXPECT_EQ(extractQuote("<td nowrap><b>59.8</b></td>", false).price, "59.8");
}

TEST(ExtractQuoteTest, FiveBytePrice) {
  EXPECT_EQ(extractQuote("<td nowrap><b>595.0</b></td>", false).price, "595.0");
}

TEST(ExtractQuoteTest, LongPriceShowsItsFirstFiveBytes) {
  EXPECT_EQ(extractQuote("<td nowrap><b>1085.00</b></td>", false).price, "1085.");
}

TEST(ExtractQuoteTest, PriceProbeShorterThanFiveBytesFailsTheTest) {
  // The body ends after "5.8<": the probe has no 5th byte, so five bytes are asked for.
  EXPECT_EQ(extractQuote("nowrap><b>5.8<", false).price, "5.8<");
}

TEST(ExtractQuoteTest, ChangeIsSevenBytesFifteenBytesBehindItsMarker) {
  const std::string rise = "<td nowrap><font color=#ff0000>" + kUp + "15.00</font>";
  EXPECT_EQ(extractQuote(rise, false).change, "  " + kUp + "15.00");
  const std::string fall = "<td nowrap><font color=#009900>" + kDown + "0.50</font>";
  EXPECT_EQ(extractQuote(fall, false).change, "  " + kDown + "0.50<");
}

TEST(ExtractQuoteTest, FirstNowrapOpeningTheBoldTagGivesTimeFromTheTag) {
  const QuoteExtraction q = extractQuote("<td align=center nowrap><b>595.0</b></td>", true);
  EXPECT_EQ(q.updateTime, "Update TIME:  <b>59");
  EXPECT_EQ(q.price, "595.0");
}

TEST(ExtractQuoteTest, OnlyTheFirstOccurrenceOfAMarkerCounts) {
  const std::string body = nameInput(kCsc) + nameInput(kTsmc) + "<td nowrap>13:25</td>" +
                           "<td nowrap><b>29.8</b></td><td nowrap><b>595.0</b></td>" +
                           "<td nowrap><font color=#009900>" + kDown + "0.50</font></td>" +
                           "<td nowrap><font color=#ff0000>" + kUp + "15.00</font></td>" +
                           "<td nowrap>13:30</td>";
  const QuoteExtraction q = extractQuote(body, true);
  EXPECT_EQ(q.updateTime, "Update TIME:  13:25");
  EXPECT_EQ(quoteLine(q), kCsc + "  29.8  " + kDown + "0.50<");
}

TEST(ExtractQuoteTest, MarkersAreSearchedIndependentlyOfTheirOrder) {
  const std::string body = "<td nowrap><font color=#ff0000>" + kUp + "15.00</font></td>" +
                           "<td nowrap><b>595.0</b></td>" + nameInput(kTsmc);
  const QuoteExtraction q = extractQuote(body, true);
  EXPECT_EQ(q.updateTime, "Update TIME:  <font");  // the change cell's "nowrap>" comes first
  EXPECT_EQ(quoteLine(q), kTsmc + "  595.0  " + kUp + "15.00");
}

TEST(ExtractQuoteTest, MarkersAreCaseSensitive) {
  // "NOWRAP><B>" is no price marker: the price is cut from bytes 10 to 14 instead.
  const QuoteExtraction q = extractQuote("<td NOWRAP><B>595.0</B></td>", false);
  EXPECT_EQ(q.price, "P><B>");
}

TEST(ExtractQuoteTest, MissingNameMarkerAloneFallsBackForTheNameOnly) {
  const std::string body = "0123456789abcdefghijklmnop<td nowrap><b>595.0</b>";
  const QuoteExtraction q = extractQuote(body, false);
  EXPECT_EQ(q.name, "fghijk  ");  // bytes 16 to 21
  EXPECT_EQ(q.price, "595.0");
}

struct FullNameCase {
  const char* what;
  std::string body;
  std::optional<std::string> name;
  friend void PrintTo(const FullNameCase& c, std::ostream* os) { *os << c.what; }
};

class FullNameTest : public ::testing::TestWithParam<FullNameCase> {};

TEST_P(FullNameTest, TakesTheNameFieldWholeOrNothing) {
  EXPECT_EQ(fullName(GetParam().body), GetParam().name);
}

const std::string kTaiwanMobile = "\xA5\x78\xC6\x57\xA4\x6A\xAD\xF4\xA4\x6A";  // 台灣大哥大

INSTANTIATE_TEST_SUITE_P(
    Fields, FullNameTest,
    ::testing::Values(
        FullNameCase{"five characters, cut to three on the line", nameInput(kTaiwanMobile),
                     kTaiwanMobile},
        FullNameCase{"two characters", nameInput(kCsc), kCsc},
        FullNameCase{"no name field", "<td nowrap><b>595.0</b>", std::nullopt},
        FullNameCase{"the marker without the field's gap", "stkname=\"x\"", std::nullopt},
        FullNameCase{"an empty field", nameInput(""), std::nullopt},
        FullNameCase{"a field never closed", "stkname\" value=\"" + kTsmc, std::nullopt},
        FullNameCase{"64 bytes", nameInput(std::string(64, 'A')), std::string(64, 'A')},
        FullNameCase{"65 bytes", nameInput(std::string(65, 'A')), std::nullopt},
        FullNameCase{"markup inside", nameInput("<b>x</b>"), std::nullopt},
        FullNameCase{"a line break inside", nameInput(kTsmc + "\n"), std::nullopt},
        FullNameCase{"only the first field counts", nameInput(kCsc) + nameInput(kTsmc), kCsc}));

TEST(FullNameTest, LeavesTheNameCutAsItWas) {
  const std::string body = nameInput(kTaiwanMobile);
  EXPECT_EQ(extractQuote(body, false).name, kTaiwanMobile.substr(0, 6) + "  ");
  EXPECT_EQ(fullName(body), kTaiwanMobile);
}

struct PageCase {
  const char* file;
  std::string name;
  std::string price;
  std::string change;
  std::string time;
  friend void PrintTo(const PageCase& c, std::ostream* os) { *os << test::printable(c.file); }
};

class QuotePageFixtureTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(QuotePageFixtureTest, RealisticPageYieldsItsQuoteLine) {
  const PageCase& c = GetParam();
  const std::string page = test::readFixture(c.file);
  ASSERT_GT(page.size(), 20000u);
  const QuoteExtraction q = extractQuote(page, true);
  EXPECT_EQ(q.updateTime, "Update TIME:  " + c.time);
  EXPECT_EQ(q.name, c.name + "  ");
  EXPECT_EQ(q.price, c.price);
  EXPECT_EQ(q.change, "  " + c.change);
  EXPECT_EQ(quoteLine(q), c.name + "  " + c.price + "  " + c.change);
}

// What each page must yield; the same values stand in tests/data/*.expected.json.
INSTANTIATE_TEST_SUITE_P(
    Pages, QuotePageFixtureTest,
    ::testing::Values(PageCase{"quote_2330.html", kTsmc, "595.0", kUp + "15.00", "13:30"},
                      PageCase{"quote_2002.html", kCsc, "29.8", kDown + "0.50<", "13:25"}));

}  // namespace
}  // namespace twticker
