// Text from UTF-8 to Big5 through ICU's code page 950: the one encoder and its one rule.
#include "big5/big5.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace twticker::big5 {
namespace {

TEST(Big5Text, ConvertsWhatBig5HoldsAndMarksTheRestWithAQuestionMark) {
  EXPECT_EQ(encode("台積電"), "\xA5\x78\xBF\x6E\xB9\x71");
  EXPECT_EQ(encode("國泰永續高股息"), "\xB0\xEA\xAE\xF5\xA5\xC3\xC4\xF2\xB0\xAA\xAA\xD1\xAE\xA7");
  EXPECT_EQ(encode("KY-ABC"), "KY-ABC");
  EXPECT_EQ(encode(""), "");
  // Simplified characters and an emoji have no Big5 form.
  EXPECT_EQ(encode("台积电"), "\xA5\x78?" + std::string("?"));
  EXPECT_EQ(encode("A\xF0\x9F\x93\x88"), "A?");
  // Bytes that are no UTF-8 become "?" as well, and never pass through raw.
  const std::string bad = encode(
      "\xFF\xFE"
      "ABC");
  EXPECT_TRUE(bad.ends_with("ABC")) << bad;
  EXPECT_EQ(bad.find('\xFF'), std::string::npos);
}

struct TableCase {
  const char* label;
  const char* utf8;
  std::u16string utf16;  // the same text, as the ticker's field hands it over
  std::string big5;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.label; }

class Big5Table : public ::testing::TestWithParam<TableCase> {};

TEST_P(Big5Table, GivesTheCodePage950BytesFromUtf8AndUtf16) {
  const TableCase& c = GetParam();
  EXPECT_EQ(encode(c.utf8), c.big5);
  EXPECT_EQ(encode(c.utf16), c.big5);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Big5Table,
    ::testing::Values(
        // "～" is in code page 950 (A1 E3), though not in every Big5 table.
        TableCase{"full_width_tilde", "\xEF\xBD\x9E", u"\uFF5E", "\xA1\xE3"},
        TableCase{"outside_code_page_950", "\xC3\xA9", u"\u00E9", "?"}),  // "é"
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace twticker::big5
