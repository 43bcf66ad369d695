// Price and change read out of a quote line's cut pieces, and the decimals of set.ini.
#include "core/quote_numbers.h"

#include <gtest/gtest.h>

#include <optional>

#include "test_files.h"

namespace twticker {
namespace {

constexpr Decimal d(double value) { return static_cast<Decimal>(value * kDecimalScale + 0.5); }

struct PiecesCase {
  const char* label;
  std::string price;   // the price piece, at most five bytes
  std::string change;  // two spaces and the seven bytes of the change cell
  std::optional<Decimal> expectedPrice;
  std::optional<Decimal> expectedChange;
  friend void PrintTo(const PiecesCase& c, std::ostream* os) { *os << c.label; }
};

class ReadQuoteNumbersTest : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(ReadQuoteNumbersTest, ReadsPriceAndSignedChange) {
  const PiecesCase& c = GetParam();
  const QuoteNumbers numbers = readQuoteNumbers(c.price, c.change);
  EXPECT_EQ(numbers.price, c.expectedPrice) << test::printable(c.price);
  EXPECT_EQ(numbers.change, c.expectedChange) << test::printable(c.change);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, ReadQuoteNumbersTest,
    ::testing::Values(
        // The fixture pages' lines: 2330 rises, 2002's short price and amount carry a "<".
        PiecesCase{"Rise", "595.0",
                   "  \xA1\xB5"
                   "15.00",
                   d(595), d(15)},
        PiecesCase{"FallWithTagAfterAmount", "29.8",
                   "  \xA1\xBE"
                   "0.50<",
                   d(29.8), -d(0.5)},
        PiecesCase{"ShortPriceWithTag", "9.5</",
                   "  \xA1\xBE"
                   "0.05 ",
                   d(9.5), -d(0.05)},
        // "1234.50" cut to five bytes keeps its point and no decimals.
        PiecesCase{"PriceCutAtThePoint", "1234.",
                   "  \xA1\xB5"
                   "5.00 ",
                   d(1234), d(5)},
        PiecesCase{"WholePrice", "1045",
                   "  \xA1\xB5"
                   "5.00 ",
                   d(1045), d(5)},
        PiecesCase{"AmountCutInItsDecimals", "1100",
                   "  \xA1\xB5"
                   "100.0",
                   d(1100), d(100)},
        PiecesCase{"FlatLine", "52.30", "  0.00   ", d(52.3), d(0)},
        PiecesCase{"FlatWithMarker", "52.30",
                   "  \xA1\xB5"
                   "0.00 ",
                   d(52.3), d(0)},
        // Half a marker tells no sign, so a non-zero amount after it is no change.
        PiecesCase{"LeadByteCutOff", "595.0",
                   "  \xB5"
                   "15.00",
                   d(595), std::nullopt},
        PiecesCase{"LeadByteAloneAtTheEnd", "595.0", "  \xA1", d(595), std::nullopt},
        PiecesCase{"AmountWithoutMarker", "595.0", "  15.00  ", d(595), std::nullopt},
        PiecesCase{"OtherCharacterFirst", "595.0",
                   "  \xA4\xA1\xB5"
                   "1.5",
                   d(595), std::nullopt},
        PiecesCase{"NoTrade", "\xA1\xD0", "  \xA1\xD0</fo", std::nullopt, std::nullopt},
        PiecesCase{"NothingCut", "", "  ", std::nullopt, std::nullopt},
        PiecesCase{"LettersFromAnUnrelatedPage", "jklmn", "  0123456", std::nullopt, std::nullopt},
        PiecesCase{"TwoPoints", "1.2.3",
                   "  \xA1\xB5"
                   "1.1.1",
                   std::nullopt, std::nullopt},
        PiecesCase{"BytesAfterTheNumber", "59x.0",
                   "  \xA1\xB5"
                   "15.0x",
                   std::nullopt, std::nullopt}));

struct DecimalCase {
  const char* label;
  std::string text;
  int maxWholeDigits;
  std::optional<Decimal> expected;
  friend void PrintTo(const DecimalCase& c, std::ostream* os) { *os << c.label; }
};

class ParseDecimalTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(ParseDecimalTest, ExactToFourPlaces) {
  const DecimalCase& c = GetParam();
  EXPECT_EQ(parseDecimal(c.text, c.maxWholeDigits), c.expected) << c.text;
  if (c.expected) {
    EXPECT_EQ(parseDecimal(decimalText(*c.expected), 7), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseDecimalTest,
    ::testing::Values(DecimalCase{"Whole", "1100", 7, 1100 * kDecimalScale},
                      DecimalCase{"FourPlaces", "52.1234", 7, 521234},
                      DecimalCase{"FivePlaces", "52.12345", 7, std::nullopt},
                      DecimalCase{"LeadingPoint", ".5", 7, 5000},
                      DecimalCase{"TrailingPoint", "7.", 7, 7 * kDecimalScale},
                      DecimalCase{"PointAlone", ".", 7, std::nullopt},
                      DecimalCase{"Empty", "", 7, std::nullopt},
                      DecimalCase{"TooManyWholeDigits", "1000", 3, std::nullopt},
                      DecimalCase{"LeadingZerosCountAsDigits", "0001", 3, std::nullopt},
                      DecimalCase{"Sign", "-5", 7, std::nullopt},
                      DecimalCase{"Blank", "5 ", 7, std::nullopt}));

TEST(DecimalTextTest, ShortestForm) {
  EXPECT_EQ(decimalText(1100 * kDecimalScale), "1100");
  EXPECT_EQ(decimalText(525000), "52.5");
  EXPECT_EQ(decimalText(521234), "52.1234");
  EXPECT_EQ(decimalText(-2500), "-0.25");
  EXPECT_EQ(decimalText(5), "0.0005");
}

}  // namespace
}  // namespace twticker
