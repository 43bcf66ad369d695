// The one reader of a time of a day: the forms it takes and every way a time can be wrong.
#include "core/clock_time.h"

#include <gtest/gtest.h>

#include <string>

namespace twticker {
namespace {

struct ClockCase {
  const char* text;
  std::optional<ClockTime> required;  // with ClockSeconds::Required
  std::optional<ClockTime> optional;  // with ClockSeconds::Optional
};

const ClockCase kCases[] = {
    {"13:30:05", ClockTime{13, 30, 5}, ClockTime{13, 30, 5}},
    {"00:00:00", ClockTime{0, 0, 0}, ClockTime{0, 0, 0}},
    {"23:59:59", ClockTime{23, 59, 59}, ClockTime{23, 59, 59}},
    {"13:30", std::nullopt, ClockTime{13, 30, 0}},
    {"24:00:00", std::nullopt, std::nullopt},
    {"12:60:00", std::nullopt, std::nullopt},
    {"12:00:60", std::nullopt, std::nullopt},
    {"99:99:99", std::nullopt, std::nullopt},
    {"13-30-05", std::nullopt, std::nullopt},
    {"13:30-05", std::nullopt, std::nullopt},
    {"1:30:05", std::nullopt, std::nullopt},
    {"13:30:05 ", std::nullopt, std::nullopt},
    {"13:3a", std::nullopt, std::nullopt},
    {"+3:30", std::nullopt, std::nullopt},
    {"", std::nullopt, std::nullopt},
};

TEST(ClockTime, ReadsTheTwoFormsAndNothingElse) {
  for (const ClockCase& c : kCases) {
    EXPECT_EQ(parseClockTime(c.text, ClockSeconds::Required), c.required) << c.text;
    EXPECT_EQ(parseClockTime(c.text, ClockSeconds::Optional), c.optional) << c.text;
    EXPECT_EQ(isClockTime(c.text), c.required.has_value()) << c.text;
  }
}

TEST(ClockTime, NoByteIsReadPastTheText) {
  // The text is a prefix of a valid time; the bytes after it must not count.
  const std::string full = "13:30:05";
  for (std::size_t length = 0; length < full.size(); ++length) {
    const std::string_view cut(full.data(), length);
    EXPECT_EQ(parseClockTime(cut, ClockSeconds::Required), std::nullopt) << length;
    EXPECT_EQ(parseClockTime(cut, ClockSeconds::Optional).has_value(), length == 5) << length;
  }
}

}  // namespace
}  // namespace twticker
