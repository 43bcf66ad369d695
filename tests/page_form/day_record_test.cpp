// The day record written and read back, and every kind of bad input it must leave out.
#include "page_form/day_record.h"

#include <gtest/gtest.h>

namespace twticker {
namespace {

constexpr std::string_view kHeader =
    "twticker-day 1\ncode 2330\ndate 20270104\nreference 545.00\nlimits 599.00 491.00\n";

DayPoint point(int second, std::int64_t price, std::int64_t volume, bool trial = false) {
  return dayPoint(second, price, volume, trial).value();
}

DayRecord sampleDay() {
  DayRecord day;
  day.code = "2330";
  day.date = "20270104";
  day.reference = 54500;
  day.limitUp = 59900;
  day.limitDown = 49100;
  day.points = {point(8 * 3600 + 59 * 60 + 55, 54600, 0, true), point(9 * 3600 + 5, 54600, 1234),
                point(9 * 3600 + 10, 54650, 1300), point(13 * 3600 + 30 * 60, 55000, 23456)};
  return day;
}

TEST(DayRecord, WrittenAsLinesAndReadBackWhole) {
  const std::string text = writeDayRecord(sampleDay());
  EXPECT_EQ(text, std::string(kHeader) +
                      "08:59:55 546.00 0 trial\n09:00:05 546.00 1234\n09:00:10 546.50 1300\n"
                      "13:30:00 550.00 23456\nend\n");
  const DayRecordRead read = readDayRecord(text);
  ASSERT_TRUE(read.record);
  EXPECT_TRUE(read.complete);
  EXPECT_EQ(read.refused, 0u);
  EXPECT_EQ(read.record->points, sampleDay().points);
  EXPECT_EQ(read.record->limitUp, 59900);
  EXPECT_EQ(read.record->limitDown, 49100);
}

TEST(DayRecord, IndexRecordHasNoLimits) {
  DayRecord day;
  day.code = std::string(kIndexRecordCode);
  day.date = "20270104";
  day.reference = 2345678;
  day.points = {point(9 * 3600 + 60, 2350012, 0)};
  const DayRecordRead read = readDayRecord(writeDayRecord(day));
  ASSERT_TRUE(read.record);
  EXPECT_FALSE(read.record->limitUp);
  ASSERT_EQ(read.record->points.size(), 1u);
  EXPECT_EQ(read.record->points[0].price, 2350012);
}

// Point lines after a good header, and how many of them must be left out.
struct BadPoints {
  const char* what;
  std::string lines;
  std::size_t kept;
  std::size_t refused;
};

class DayRecordPoints : public ::testing::TestWithParam<BadPoints> {};

TEST_P(DayRecordPoints, KeepsOnlyThePointsThatPass) {
  const DayRecordRead read = readDayRecord(std::string(kHeader) + GetParam().lines);
  ASSERT_TRUE(read.record) << GetParam().what;
  EXPECT_EQ(read.record->points.size(), GetParam().kept) << GetParam().what;
  EXPECT_EQ(read.refused, GetParam().refused) << GetParam().what;
  // Every point kept was sent: its price is one of the lines'.
  for (const DayPoint& p : read.record->points) {
    EXPECT_NE(GetParam().lines.find(hundredthsText(p.price)), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DayRecordPoints,
    ::testing::Values(
        BadPoints{"out of order", "09:00:10 546.00 10\n09:00:05 547.00 20\n09:00:15 548.00 30\n", 2,
                  1},
        BadPoints{"same second twice", "09:00:10 546.00 10\n09:00:10 547.00 20\n", 2, 0},
        BadPoints{"before the day", "08:29:59 546.00 10\n09:00:00 547.00 20\n", 1, 1},
        BadPoints{"after the day", "09:00:00 547.00 20\n13:31:00 546.00 30\n", 1, 1},
        BadPoints{"hour 24", "24:00:00 547.00 20\n", 0, 1},
        BadPoints{"above the limit", "09:00:00 600.00 20\n09:00:05 599.00 30\n", 1, 1},
        BadPoints{"below the limit", "09:00:00 491.00 20\n09:00:05 490.99 30\n", 1, 1},
        BadPoints{"zero price", "09:00:00 0.00 20\n", 0, 1},
        BadPoints{"three decimals", "09:00:00 546.001 20\n", 0, 1},
        BadPoints{"negative price", "09:00:00 -546.00 20\n", 0, 1},
        BadPoints{"falling volume", "09:00:00 546.00 20\n09:00:05 547.00 19\n", 1, 1},
        BadPoints{"volume past bound", "09:00:00 546.00 4000000001\n", 0, 1},
        BadPoints{"volume not a number", "09:00:00 546.00 1e9\n", 0, 1},
        BadPoints{"unknown flag", "09:00:00 546.00 20 trail\n", 0, 1},
        BadPoints{"extra word", "09:00:00 546.00 20 trial x\n", 0, 1},
        BadPoints{"double blank", "09:00:00  546.00 20\n", 0, 1},
        BadPoints{"binary", std::string("09:00:00 546.00 20\n\x00\xff\x1b[2J\n", 26), 1, 1},
        BadPoints{"line too long", "09:00:00 546.00 20" + std::string(60, '0') + "\n", 0, 1},
        BadPoints{"after end", "09:00:00 546.00 20\nend\n09:00:05 547.00 30\n", 1, 0}));

TEST(DayRecord, PointsPastTheBoundAreLeftOut) {
  std::string text(kHeader);
  const std::size_t sent = kMaxDayPoints + 10;
  for (std::size_t i = 0; i < sent; ++i) {
    text +=
        clockText(kDayFirstSecond + static_cast<int>(i)) + " 546.00 " + std::to_string(i) + "\n";
  }
  const DayRecordRead read = readDayRecord(text);
  ASSERT_TRUE(read.record);
  EXPECT_EQ(read.record->points.size(), kMaxDayPoints);
  EXPECT_EQ(read.refused, 10u);
}

TEST(DayRecord, TooManyBytesIsNoRecord) {
  std::string text(kHeader);
  text += std::string(kMaxDayRecordBytes, '\n');
  EXPECT_FALSE(readDayRecord(text).record);
}

class DayRecordHeaders : public ::testing::TestWithParam<std::string> {};

TEST_P(DayRecordHeaders, BytesThatAreNoRecordGiveNone) {
  EXPECT_FALSE(readDayRecord(GetParam() + "09:00:00 546.00 20\nend\n").record) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(
    Table, DayRecordHeaders,
    ::testing::Values(
        "", "<html><body>404</body></html>\n", "twticker-day 2\ncode 2330\ndate 20270104\n",
        "twticker-day 1\ncode 23<0\ndate 20270104\nreference 545.00\n",
        "twticker-day 1\ncode 1234567\ndate 20270104\nreference 545.00\n",
        "twticker-day 1\ncode 2330\ndate 2027-01-04\nreference 545.00\n",
        "twticker-day 1\ncode 2330\ndate 20270104\nreference 0\n",
        "twticker-day 1\ncode 2330\ndate 20270104\nreference 545.00\nlimits 500.00 491.00\n",
        "twticker-day 1\ncode 2330\ndate 20270104\nreference 545.00\nlimits 599.00\n",
        "twticker-day 1\r\ncode 2330\r\ndate 20270104\r\nreference 545.00\r\n",
        "twticker-day 1\ndate 20270104\ncode 2330\nreference 545.00\n"));

TEST(DayRecord, ACutRecordKeepsItsPointsButIsNotComplete) {
  const std::string whole = writeDayRecord(sampleDay());
  const DayRecordRead read = readDayRecord(whole.substr(0, whole.find("13:30:00")));
  ASSERT_TRUE(read.record);
  EXPECT_FALSE(read.complete);
  EXPECT_EQ(read.record->points.size(), 3u);
}

TEST(DayRecord, NumbersAndClocks) {
  EXPECT_EQ(hundredthsText(54500), "545.00");
  EXPECT_EQ(hundredthsText(5), "0.05");
  EXPECT_EQ(hundredthsOf("545.5"), 54550);
  EXPECT_EQ(hundredthsOf("545"), 54500);
  EXPECT_FALSE(hundredthsOf("545."));
  EXPECT_FALSE(hundredthsOf(".5"));
  EXPECT_FALSE(hundredthsOf("5 45"));
  EXPECT_EQ(clockSecond("13:30:00"), 13 * 3600 + 30 * 60);
  EXPECT_FALSE(clockSecond("13:60:00"));
  EXPECT_FALSE(clockSecond("1:30:00"));
  EXPECT_EQ(clockText(9 * 3600 + 5), "09:00:05");
  EXPECT_FALSE(dayPoint(kDayLastSecond + 1, 100, 0, false));
}

}  // namespace
}  // namespace twticker
