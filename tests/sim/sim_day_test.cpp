// quote-sim's day record: the walk's steps on the session's clock, served at /q/d.
#include <gtest/gtest.h>

#include "page_form/day_record.h"
#include "quote-sim/site.h"

namespace twticker::sim {
namespace {

DayRecord served(const Market& market, const SimDay& day, const std::string& code) {
  const Response r =
      answer(Request{"GET", "/q/d?s=" + code, "HTTP/1.0"}, market, "10:00", "10:00:00", &day);
  EXPECT_EQ(r.status, 200) << code;
  const DayRecordRead read = readDayRecord(r.body);
  EXPECT_TRUE(read.complete) << code;
  EXPECT_EQ(read.refused, 0u) << code;
  return read.record.value_or(DayRecord{});
}

TEST(SimDay, EachStepOfTheWalkIsAPointFromTheOpen) {
  Market market(7);
  SimDay day(market, "20270104");
  for (int i = 0; i < 20; ++i) {
    market.step();
    day.record(market);
  }
  const DayRecord stock = served(market, day, "2330");
  ASSERT_FALSE(stock.points.empty());
  EXPECT_EQ(stock.points.front().second(), kDayOpenSecond);
  EXPECT_EQ(stock.points.back().second(), kDayOpenSecond + 19 * kDayStepSeconds);
  EXPECT_EQ(stock.points.back().price, market.find("2330")->price) << "ends where the page is";
  EXPECT_EQ(stock.points.back().volume, market.find("2330")->volume);
  EXPECT_EQ(stock.reference, 104000);
  EXPECT_TRUE(stock.limitUp && stock.limitDown);
  const DayRecord index = served(market, day, std::string(kIndexRecordCode));
  EXPECT_EQ(index.points.size(), 20u);
  EXPECT_EQ(index.points.back().price, market.indices()[0].value);
}

TEST(SimDay, TheDayIsFullAtTheClose) {
  Market market(7);
  SimDay day(market, "20270104");
  const int steps = (kDayCloseSecond - kDayOpenSecond) / kDayStepSeconds + 1;
  for (int i = 0; i < steps + 100; ++i) {
    market.step();
    day.record(market);
  }
  const DayRecord index = served(market, day, std::string(kIndexRecordCode));
  EXPECT_EQ(index.points.size(), static_cast<std::size_t>(steps));
  EXPECT_EQ(index.points.back().second(), kDayCloseSecond);
}

TEST(SimDay, WithoutADayOrForAnUnknownCodeThereIsNone) {
  Market market(7);
  SimDay day(market, "20270104");
  EXPECT_EQ(answer(Request{"GET", "/q/d?s=9999", "HTTP/1.0"}, market, "10:00", "", &day).status,
            404);
  EXPECT_EQ(answer(Request{"GET", "/q/d?s=2330", "HTTP/1.0"}, market, "10:00").status, 404);
}

}  // namespace
}  // namespace twticker::sim
