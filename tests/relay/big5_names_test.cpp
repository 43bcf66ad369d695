// Names from UTF-8 to Big5 through ICU's code page 950.
#include "relay/big5_names.h"

#include <gtest/gtest.h>

#include "site/big5.h"

namespace twticker::relay {
namespace {

TEST(Big5Names, ConvertsWhatBig5HoldsAndMarksTheRestWithAQuestionMark) {
  EXPECT_EQ(big5Name("台積電"), "\xA5\x78\xBF\x6E\xB9\x71");
  EXPECT_EQ(big5Name("國泰永續高股息"), site::toBig5("國泰永續高股息"));
  EXPECT_EQ(big5Name("KY-ABC"), "KY-ABC");
  EXPECT_EQ(big5Name(""), "");
  // Simplified characters and an emoji have no Big5 form.
  EXPECT_EQ(big5Name("台积电"), "\xA5\x78?" + std::string("?"));
  EXPECT_EQ(big5Name("A\xF0\x9F\x93\x88"), "A?");
  // Bytes that are no UTF-8 become "?" as well, and never pass through raw.
  const std::string bad = big5Name(
      "\xFF\xFE"
      "ABC");
  EXPECT_TRUE(bad.ends_with("ABC")) << bad;
  EXPECT_EQ(bad.find('\xFF'), std::string::npos);
}

}  // namespace
}  // namespace twticker::relay
