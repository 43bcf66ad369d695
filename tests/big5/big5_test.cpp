// Text from UTF-8 to Big5 through ICU's code page 950: the one encoder and its one rule; and
// the decoding table, byte for byte what ICU's converter gives.
#include "big5/big5.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <memory>
#include <ostream>
#include <random>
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

// What ICU's windows-950 converter gives for `bytes` decoded on their own.
std::u16string icuDecoded(std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UConverter, void (*)(UConverter*)> converter(
      ucnv_open("windows-950", &status), &ucnv_close);
  std::u16string out(bytes.size() + 1, u'\0');
  const int32_t length =
      ucnv_toUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                    static_cast<int32_t>(bytes.size()), &status);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string hex(std::string_view bytes) {
  std::string out;
  for (const char byte : bytes) out += std::to_string(static_cast<unsigned char>(byte)) + " ";
  return out;
}

// Every byte and every pair of bytes, each alone and between ASCII, as the converter does.
TEST(Big5Decode, EveryByteAndPairAsTheConverterDecodesIt) {
  int differences = 0;
  for (int first = 0; first <= 0xFF && differences < 5; ++first) {
    const std::string one(1, static_cast<char>(first));
    if (decode(one) != icuDecoded(one)) ++differences;
    EXPECT_EQ(decode(one), icuDecoded(one)) << hex(one);
    for (int next = 0; next <= 0xFF; ++next) {
      const std::string pair = one + static_cast<char>(next);
      const std::string framed = "A" + pair + "z";
      if (decode(pair) != icuDecoded(pair) || decode(framed) != icuDecoded(framed)) {
        ++differences;
        ADD_FAILURE() << hex(pair);
      }
    }
  }
}

// Random texts from the bytes that matter (ASCII, lead bytes, trail bytes of both ranges), so
// that a cut character anywhere in a longer text starts afresh as the converter does.
TEST(Big5Decode, RandomTextsAsTheConverterDecodesThem) {
  std::mt19937 random(950);
  const std::string alphabet = "A5\n\x40\x7E\x80\x81\xA1\xA3\xA4\xB9\xC6\xF9\xFE\xFF\xE1\x71";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 24);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += alphabet[pick(random)];
    ASSERT_EQ(decode(text), icuDecoded(text)) << hex(text);
  }
}

}  // namespace
}  // namespace twticker::big5
