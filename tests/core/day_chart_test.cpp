// What the day's chart shows of a record: the range, the limits near the day, the volume bars
// and the day in numbers.
#include "core/day_chart.h"

#include <gtest/gtest.h>

namespace twticker {
namespace {

constexpr int at(int h, int m, int s = 0) { return h * 3600 + m * 60 + s; }

DayRecord dayOf(std::vector<DayPoint> points) {
  DayRecord day;
  day.code = "2330";
  day.date = "20270104";
  day.reference = 50000;
  day.limitUp = 55000;
  day.limitDown = 45000;
  day.points = std::move(points);
  return day;
}

DayPoint point(int second, std::int64_t price, std::int64_t volume, bool trial = false) {
  return dayPoint(second, price, volume, trial).value();
}

TEST(DayChart, TheDayInNumbersLeavesTheTrialOut) {
  const DayChart chart =
      dayChartOf(dayOf({point(at(8, 45), 51000, 0, true), point(at(9, 0, 5), 50500, 100),
                        point(at(10, 0), 52000, 400), point(at(11, 0), 49000, 700),
                        point(at(13, 27), 49900, 800, true), point(at(13, 30), 50100, 900)}));
  ASSERT_TRUE(chart.summary);
  EXPECT_EQ(chart.summary->open.price, 50500);
  EXPECT_EQ(chart.summary->open.second, at(9, 0, 5));
  EXPECT_EQ(chart.summary->high.price, 52000);
  EXPECT_EQ(chart.summary->high.second, at(10, 0));
  EXPECT_EQ(chart.summary->low.price, 49000);
  EXPECT_EQ(chart.summary->last.price, 50100);
  EXPECT_EQ(chart.summary->last.second, at(13, 30));
  EXPECT_EQ(chart.summary->changeSinceOpen, -400);
  EXPECT_FALSE(chart.limitUpShown) << "52.00 is 5.5 % below the limit";
  EXPECT_FALSE(chart.limitDownShown);
}

TEST(DayChart, TheReferenceStandsInTheMiddleWithEveryPointWithin) {
  const DayChart chart =
      dayChartOf(dayOf({point(at(9, 0), 50500, 10), point(at(9, 30), 48000, 20)}));
  EXPECT_EQ(chart.top - 50000, 50000 - chart.bottom);
  EXPECT_DOUBLE_EQ(chartY(chart, 50000), 0.5);
  EXPECT_GT(chartY(chart, 48000), 0.0);
  EXPECT_LT(chartY(chart, 48000), 0.1) << "the farthest point near the edge";
  EXPECT_GT(chartY(chart, 50500), 0.5);
}

TEST(DayChart, AFlatDayStillHasARange) {
  const DayChart chart = dayChartOf(dayOf({point(at(9, 0), 50000, 10)}));
  EXPECT_GT(chart.top, chart.bottom);
  EXPECT_DOUBLE_EQ(chartY(chart, 50000), 0.5);
}

struct LimitCase {
  const char* what;
  std::int64_t high, low;
  bool upShown, downShown;
};

class DayChartLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(DayChartLimits, DrawnWhenTheDayCameWithinTwoPercent) {
  const LimitCase& c = GetParam();
  const DayChart chart =
      dayChartOf(dayOf({point(at(9, 0), c.high, 10), point(at(10, 0), c.low, 20)}));
  EXPECT_EQ(chart.limitUpShown, c.upShown) << c.what;
  EXPECT_EQ(chart.limitDownShown, c.downShown) << c.what;
  if (c.upShown) {
    EXPECT_LE(chartY(chart, 55000), 1.0) << c.what;
  }
  if (c.downShown) {
    EXPECT_GE(chartY(chart, 45000), 0.0) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DayChartLimits,
                         testing::Values(LimitCase{"far from both", 51000, 49000, false, false},
                                         LimitCase{"at the upper", 55000, 50000, true, false},
                                         LimitCase{"within 2 % of it", 53900, 50000, true, false},
                                         LimitCase{"just outside", 53890, 50000, false, false},
                                         LimitCase{"near the lower", 50000, 45900, false, true},
                                         LimitCase{"both", 54000, 45500, true, true}));

TEST(DayChart, IndexWithoutLimitsDrawsNone) {
  DayRecord day = dayOf({point(at(9, 0), 55000, 0)});
  day.limitUp.reset();
  day.limitDown.reset();
  const DayChart chart = dayChartOf(day);
  EXPECT_FALSE(chart.limitUpShown);
  EXPECT_EQ(chart.largestVolume, 0);
}

TEST(DayChart, VolumePerFiveMinutes) {
  const DayChart chart = dayChartOf(dayOf(
      {point(at(9, 0, 5), 50000, 100), point(at(9, 3), 50000, 150), point(at(9, 5), 50100, 400)}));
  ASSERT_EQ(chart.intervalVolumes.size(), static_cast<std::size_t>(kVolumeIntervalCount));
  EXPECT_EQ(chart.intervalVolumes[6], 150) << "09:00-09:05: what the day counted by 09:03";
  EXPECT_EQ(chart.intervalVolumes[7], 250);
  EXPECT_EQ(chart.largestVolume, 250);
}

TEST(DayChart, BytesThatAreNoRecordGiveNoChartAndBadPointsAreNotDrawn) {
  EXPECT_FALSE(dayChartOf(std::string_view("<html>404</html>")));
  const auto chart = dayChartOf(std::string_view(
      "twticker-day 1\ncode 2330\ndate 20270104\nreference 500.00\nlimits 550.00 450.00\n"
      "09:00:00 501.00 10\n09:00:05 999.00 20\n08:59:00 502.00 30\n09:01:00 503.00 5\n"
      "09:02:00 504.00 40\nend\n"));
  ASSERT_TRUE(chart);
  ASSERT_EQ(chart->record.points.size(), 2u);
  EXPECT_EQ(chart->summary->high.price, 50400);
  EXPECT_LT(chart->top, 55000) << "the refused 999.00 widens nothing";
}

TEST(DayChart, TimeAxisRunsFromTheFirstTrialToTheClose) {
  EXPECT_DOUBLE_EQ(chartX(at(8, 30)), 0.0);
  EXPECT_DOUBLE_EQ(chartX(at(13, 30)), 1.0);
  EXPECT_DOUBLE_EQ(chartX(at(11, 0)), 0.5);
  EXPECT_DOUBLE_EQ(chartX(at(7, 0)), 0.0);
}

}  // namespace
}  // namespace twticker
