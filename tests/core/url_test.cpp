// Quote page addresses: percent-encoding of the code as a query value.
#include "core/url.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "test_files.h"

namespace twticker {
namespace {

using namespace std::string_view_literals;

struct EncodeCase {
  const char* label;
  std::string_view value;
  std::string_view expected;
  friend void PrintTo(const EncodeCase& c, std::ostream* os) { *os << test::printable(c.label); }
};

class PercentEncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(PercentEncodeTest, EncodesEveryByteOutsideTheUnreservedSet) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(percentEncodeQueryValue(c.value), c.expected) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PercentEncodeTest,
    ::testing::Values(
        EncodeCase{"digits pass", "2330", "2330"}, EncodeCase{"empty", "", ""},
        EncodeCase{"unreserved set passes",
                   "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~",
                   "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~"},
        EncodeCase{"blank", "23 30", "23%2030"}, EncodeCase{"blank alone", " ", "%20"},
        EncodeCase{"CR and LF", "2330\r\nHost: x", "2330%0D%0AHost%3A%20x"},
        EncodeCase{"tab", "\t", "%09"}, EncodeCase{"NUL", "\0"sv, "%00"},
        EncodeCase{"DEL", "\x7F", "%7F"}, EncodeCase{"0xFF", "\xFF", "%FF"},
        EncodeCase{"Big5 name: letter trail bytes pass", "\xA5\x78\xBF\x6E\xB9\x71",
                   "%A5x%BFn%B9q"},
        EncodeCase{"Big5 trail byte that is a letter is still a letter", "\xA4\x61", "%A4a"},
        EncodeCase{"reserved characters", "/?#&=+%:@;,", "%2F%3F%23%26%3D%2B%25%3A%40%3B%2C"},
        EncodeCase{"other punctuation", "!*'()\"<>[]{}|\\^`$",
                   "%21%2A%27%28%29%22%3C%3E%5B%5D%7B%7D%7C%5C%5E%60%24"}));

TEST(PercentEncodeTest, NoByteCanChangeTheRequestLine) {
  for (int b = 0; b < 256; ++b) {
    const std::string value(1, static_cast<char>(b));
    const std::string encoded = percentEncodeQueryValue(value);
    for (const char ch : encoded) {
      const auto c = static_cast<unsigned char>(ch);
      EXPECT_TRUE(c > 0x20 && c < 0x7F) << "byte " << b;
    }
    if (encoded.size() == 3) {
      EXPECT_EQ(encoded[0], '%');
      EXPECT_EQ(std::stoi(encoded.substr(1), nullptr, 16), b) << "byte " << b;
      EXPECT_EQ(encoded.substr(1).find_first_of("abcdef"), std::string::npos) << "upper-case hex";
    } else {
      EXPECT_EQ(encoded, value) << "byte " << b;
    }
  }
}

TEST(QuotePagePathTest, AppendsTheEncodedCodeToTheQuotePath) {
  EXPECT_EQ(kQuoteRequestPrefix, "/q/q?s=");
  EXPECT_EQ(kHomePath, "/");
  EXPECT_EQ(quotePagePath("2330"), "/q/q?s=2330");
  EXPECT_EQ(quotePagePath(""), "/q/q?s=");
  EXPECT_EQ(quotePagePath("23 30"), "/q/q?s=23%2030");
  EXPECT_EQ(quotePagePath("2330 HTTP/1.1\r\nX: y"), "/q/q?s=2330%20HTTP%2F1.1%0D%0AX%3A%20y");
}

}  // namespace
}  // namespace twticker
