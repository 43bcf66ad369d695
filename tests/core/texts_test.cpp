// Small text formats: application title, transfer status and error box text.
#include "core/texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "test_files.h"

namespace twticker {
namespace {

struct TitleCase {
  std::string_view path;
  std::string_view expected;
  friend void PrintTo(const TitleCase& c, std::ostream* os) { *os << test::printable(c.path); }
};

class ApplicationTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleTest, FileNameBeforeItsFirstDotWithTheRestLowerCase) {
  EXPECT_EQ(applicationTitle(GetParam().path), GetParam().expected) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(Table, ApplicationTitleTest,
                         ::testing::Values(TitleCase{"/usr/bin/TwTicker.bin", "Twticker"},
                                           TitleCase{"/usr/bin/twticker", "twticker"},
                                           TitleCase{"/opt/TWTICKER/bin/TWTICKER", "Twticker"},
                                           TitleCase{"Project1.exe", "Project1"},
                                           TitleCase{"/home/u/my.ticker.app", "my"},
                                           TitleCase{"/dir.with.dots/Ticker", "Ticker"},
                                           TitleCase{"/usr/bin/.hidden", ""},
                                           TitleCase{"/usr/bin/", ""}, TitleCase{"", ""},
                                           TitleCase{"/x/A", "A"},
                                           TitleCase{"/x/AB\xC3\x84Z.bin", "Ab\xC3\x84z"}));

TEST(TransferStatusTextTest, PlainDecimalNumbers) {
  EXPECT_EQ(transferStatusText(0, 0), "0 bytes of 0 received");
  EXPECT_EQ(transferStatusText(39044, 39044), "39044 bytes of 39044 received");
  EXPECT_EQ(transferStatusText(1234567, 0), "1234567 bytes of 0 received");
  const auto max = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(transferStatusText(max, max),
            "18446744073709551615 bytes of 18446744073709551615 received");
}

struct ErrorCase {
  std::string_view message;
  std::string_view expected;
  friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << test::printable(c.message); }
};

class ErrorBoxTextTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorBoxTextTest, AddsAFullStopUnlessTheLastByteSortsAtOrBelowIt) {
  EXPECT_EQ(errorBoxText(GetParam().message), GetParam().expected) << GetParam().message;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ErrorBoxTextTest,
    ::testing::Values(
        ErrorCase{"", ""}, ErrorCase{"Null Remote Address", "Null Remote Address."},
        ErrorCase{"10054:Connection reset by peer", "10054:Connection reset by peer."},
        ErrorCase{"Done.", "Done."}, ErrorCase{"Oops!", "Oops!"}, ErrorCase{"(x)", "(x)"},
        ErrorCase{"trailing ", "trailing "}, ErrorCase{"tab\t", "tab\t"}, ErrorCase{"a,", "a,"},
        ErrorCase{"a-", "a-"}, ErrorCase{"a/", "a/."},
        ErrorCase{"Unknown Error No. 7", "Unknown Error No. 7."}, ErrorCase{"a:", "a:."},
        ErrorCase{"\xA5\x78", "\xA5\x78."}, ErrorCase{"\x7F", "\x7F."}));

}  // namespace
}  // namespace twticker
