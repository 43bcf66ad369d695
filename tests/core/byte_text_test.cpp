// oneBasedPosition and oneBasedBytes at their boundaries: 1-based, byte-exact, case-sensitive.
#include "core/byte_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>

#include "test_files.h"

namespace twticker {
namespace {

using namespace std::string_view_literals;

struct FindCase {
  const char* label;
  std::string_view marker;
  std::string_view text;
  std::size_t expected;
  friend void PrintTo(const FindCase& c, std::ostream* os) { *os << test::printable(c.label); }
};

class FindTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTest, GivesTheOneBasedPositionOfTheFirstOccurrence) {
  const FindCase& c = GetParam();
  EXPECT_EQ(oneBasedPosition(c.marker, c.text), c.expected) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FindTest,
    ::testing::Values(
        FindCase{"at the start", "abc", "abcdef", 1}, FindCase{"inside", "cd", "abcdef", 3},
        FindCase{"at the end", "ef", "abcdef", 5}, FindCase{"last byte", "f", "abcdef", 6},
        FindCase{"whole text", "abcdef", "abcdef", 1},
        FindCase{"first of several", "ab", "xxabab", 3},
        FindCase{"overlapping occurrences", "aa", "baaa", 2},
        FindCase{"missing", "xyz", "abcdef", 0},
        FindCase{"marker longer than text", "abcdefg", "abcdef", 0},
        FindCase{"text ends inside the marker", "efg", "abcdef", 0},
        FindCase{"case-sensitive", "ABC", "abcdef", 0}, FindCase{"empty marker", "", "abcdef", 0},
        FindCase{"empty text", "abc", "", 0}, FindCase{"both empty", "", "", 0},
        FindCase{"Big5 bytes", "\xBF\x6E"sv, "\xA5\x78\xBF\x6E\xB9\x71"sv, 3},
        FindCase{"Big5 trail byte is no start", "\x78\xBF"sv, "\xA5\x78\xBF\x6E"sv, 2},
        FindCase{"embedded NUL", "\0b"sv, "a\0b"sv, 2},
        FindCase{"page marker", "nowrap><b>", "<td nowrap>1</td><td nowrap><b>595.0", 22}));

struct CutCase {
  const char* label;
  std::string_view text;
  long long start;
  long long count;
  std::string_view expected;
  friend void PrintTo(const CutCase& c, std::ostream* os) { *os << test::printable(c.label); }
};

class CutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutTest, GivesTheBytesFromStartStoppingAtTheEnd) {
  const CutCase& c = GetParam();
  EXPECT_EQ(oneBasedBytes(c.text, c.start, c.count), c.expected) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CutTest,
    ::testing::Values(
        CutCase{"from the first byte", "abcdef", 1, 3, "abc"},
        CutCase{"inside", "abcdef", 2, 3, "bcd"},
        CutCase{"up to the last byte", "abcdef", 4, 3, "def"},
        CutCase{"stops at the end", "abcdef", 5, 3, "ef"},
        CutCase{"last byte alone", "abcdef", 6, 1, "f"},
        CutCase{"last byte, longer count", "abcdef", 6, 100, "f"},
        CutCase{"start one past the end", "abcdef", 7, 1, ""},
        CutCase{"start far past the end", "abcdef", 1000, 5, ""},
        CutCase{"start at LLONG_MAX", "abcdef", LLONG_MAX, 5, ""},
        CutCase{"count 0", "abcdef", 1, 0, ""}, CutCase{"count -1", "abcdef", 1, -1, ""},
        CutCase{"count LLONG_MIN", "abcdef", 2, LLONG_MIN, ""},
        CutCase{"count LLONG_MAX", "abcdef", 2, LLONG_MAX, "bcdef"},
        CutCase{"start 0 counts as 1, count kept", "abcdef", 0, 3, "abc"},
        CutCase{"negative start counts as 1, count kept", "abcdef", -5, 2, "ab"},
        CutCase{"LLONG_MIN start counts as 1", "abcdef", LLONG_MIN, 2, "ab"},
        CutCase{"start 0, count 0", "abcdef", 0, 0, ""}, CutCase{"empty text", "", 1, 5, ""},
        CutCase{"empty text, start 0", "", 0, 5, ""},
        CutCase{"whole text", "abcdef", 1, 6, "abcdef"},
        CutCase{"Big5 bytes are bytes", "\xA5\x78\xBF\x6E\xB9\x71"sv, 2, 3, "\x78\xBF\x6E"sv},
        CutCase{"embedded NUL kept", "a\0bc"sv, 1, 3, "a\0b"sv}));

TEST(CutTest, ResultIsACopyIndependentOfTheText) {
  std::string text = "abcdef";
  const std::string piece = oneBasedBytes(text, 2, 2);
  text = "zzzzzz";
  EXPECT_EQ(piece, "bc");
}

}  // namespace
}  // namespace twticker
