// Market index text: the first change cell, the class words and the fallback to raw bytes.
#include "core/index_text.h"

#include <gtest/gtest.h>

#include <string>

#include "test_files.h"

namespace twticker {
namespace {

const std::string kMarker(kChangeCellMarker);
const std::string kRise(kRiseText);
const std::string kFall(kFallText);
const std::string kFlat(kFlatText);
const std::string kTaiex = "<tr><td><span>\xA5\x5B\xC5\x76\xAB\xFC\xBC\xC6";  // 加權指數

TEST(IndexTextTest, FixedTextsAreTheirBig5Bytes) {
  EXPECT_EQ(kChangeCellMarker.size(), 23u);
  EXPECT_EQ(kRise, "\xBA\xA6:   ");
  EXPECT_EQ(kFall, "\xB6\x5E:   ");
  EXPECT_EQ(kFlat, "\xB2\x4D\xBD\x4C");
}

struct IndexCase {
  const char* label;
  std::string body;
  std::string expected;
  friend void PrintTo(const IndexCase& c, std::ostream* os) { *os << test::printable(c.label); }
};

class IndexTextTableTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexTextTableTest, GivesTheIndexText) {
  const IndexCase& c = GetParam();
  EXPECT_EQ(indexText(c.body), c.expected) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Table, IndexTextTableTest,
    ::testing::Values(
        IndexCase{"rise", kTaiex + kMarker + "chg up\">12.34</td>", kRise + "12.34"},
        IndexCase{"fall", kTaiex + kMarker + "chg down\">5.678</td>", kFall + "5.678"},
        IndexCase{"flat, whatever follows", kTaiex + kMarker + "chg flat\">0.00</td>", kFlat},
        IndexCase{"flat, body ends after the class word", kMarker + "chg flat", kFlat},
        IndexCase{"body ends inside the flat class word", kMarker + "chg fla", "chg fla"},
        IndexCase{"a class word that only begins like flat's", kMarker + "chg fla\">0.00</td>",
                  "chg fla\">0.00<"},
        IndexCase{"bare chg gives the 14 bytes", kMarker + "chg\">0.00</td></tr>",
                  "chg\">0.00</td>"},
        IndexCase{"other class", kMarker + "val\">17,234.56</td>", "val\">17,234.56"},
        IndexCase{"40-byte body without marker", "abcdefghijklmnopqrstuvwxyz0123456789ABCD",
                  "wxyz0123456789"},
        IndexCase{"20-byte body without marker", "abcdefghijklmnopqrst", ""},
        IndexCase{"22-byte body without marker", "abcdefghijklmnopqrstuv", ""},
        IndexCase{"23-byte body without marker", "abcdefghijklmnopqrstuvw", "w"},
        IndexCase{"empty body", "", ""},
        IndexCase{"body ends one byte after the '>' of a rise", kMarker + "chg up\">1",
                  kRise + "1"},
        IndexCase{"body ends right after the '>' of a rise", kMarker + "chg up\">", kRise},
        IndexCase{"body ends six bytes after the marker", kMarker + "chg do", "chg do"},
        IndexCase{"body ends at the marker", kMarker, ""},
        IndexCase{"whatever follows chg up is not looked at", kMarker + "chg upper\">1.5</td>",
                  kRise + "r\">1."},
        IndexCase{"class words are case-sensitive", kMarker + "CHG UP\">12.34</td>",
                  "CHG UP\">12.34<"},
        IndexCase{"several change cells: the first counts",
                  kMarker + "chg down\">1.235</td>" + kMarker + "chg up\">45.67</td>",
                  kFall + "1.235"},
        IndexCase{"fall amount is five bytes whatever they are", kMarker + "chg down\">0.5</td>",
                  kFall + "0.5</"}));

TEST(IndexTextTest, HomePageFixtureGivesTheFirstCellsRise) {
  const std::string page = test::readFixture("home.html");
  EXPECT_EQ(indexText(page), kRise + "45.67");
}

}  // namespace
}  // namespace twticker
