// The day's chart: its geometry and colours on the drawn image's pixels, its words for a screen
// reader, the popup's fetches, and the popup opened by resting on a line of the window.
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include "servers/fake_quote_server.h"
#include "ui/day_chart_popup.h"
#include "ui/day_chart_view.h"
#include "ui/quote_line.h"
#include "window_fixture.h"

namespace twticker::test {
namespace {

constexpr int at(int h, int m, int s = 0) { return h * 3600 + m * 60 + s; }

DayPoint point(int second, std::int64_t price, std::int64_t volume, bool trial = false) {
  return dayPoint(second, price, volume, trial).value();
}

// Yesterday's close 500.00; up to 540.00 by 10:00 (within 2 % of the 550.00 limit), down to
// 470.00 by 12:00 (far from 450.00), a trial at 08:45 and the close at 13:30.
DayChart knownDay() {
  DayRecord day;
  day.code = "2330";
  day.date = "20270104";
  day.reference = 50000;
  day.limitUp = 55000;
  day.limitDown = 45000;
  day.points = {point(at(8, 45), 50500, 0, true), point(at(9, 0), 50500, 100),
                point(at(10, 0), 54000, 400),     point(at(11, 0), 50000, 450),
                point(at(12, 0), 47000, 900),     point(at(13, 30), 48000, 1000)};
  return dayChartOf(day);
}

class ChartPixels : public testing::Test {
 protected:
  QImage drawn(const DayChart& chart, bool colours) {
    QImage image(DayChartView::kWidth, DayChartView::kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    drawDayChart(painter, QRectF(image.rect()), chart, ChartColours::of(colours));
    return image;
  }
  // Where a time and a price of the chart land on the image.
  QPoint pixelOf(const DayChart& chart, int second, std::int64_t price) {
    const QRectF plot =
        ChartPlaces::within(QRectF(0, 0, DayChartView::kWidth, DayChartView::kHeight)).price;
    return QPoint(static_cast<int>(plot.left() + chartX(second) * plot.width()),
                  static_cast<int>(plot.bottom() - chartY(chart, price) * plot.height()));
  }
  static int countIn(const QImage& image, int row, const QColor& colour) {
    int count = 0;
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, row) == colour ? 1 : 0;
    return count;
  }
};

TEST_F(ChartPixels, AboveTheCloseInTheRisingColourBelowInTheFalling) {
  const DayChart chart = knownDay();
  const ChartColours colours = ChartColours::of(true);
  const QImage image = drawn(chart, true);
  const QPoint close10 = pixelOf(chart, at(10, 0), 50000);
  const QPoint close12 = pixelOf(chart, at(12, 0), 50000);
  EXPECT_EQ(image.pixelColor(close10 + QPoint(0, -6)), colours.riseArea) << "under 540.00 at 10:00";
  EXPECT_EQ(image.pixelColor(close12 + QPoint(0, 6)), colours.fallArea) << "over 470.00 at 12:00";
  EXPECT_EQ(image.pixelColor(close12 + QPoint(0, -6)), colours.ground) << "nothing above at 12:00";
  EXPECT_EQ(image.pixelColor(close10 + QPoint(0, 6)), colours.ground) << "nothing below at 10:00";
  EXPECT_EQ(image.pixelColor(pixelOf(chart, at(10, 0), 55150)), colours.ground)
      << "above the limit line";
  EXPECT_NE(colours.riseArea, colours.fallArea);
  EXPECT_GT(colours.riseArea.red(), colours.riseArea.green()) << "red up with Colors=1";
  EXPECT_GT(colours.fallArea.green(), colours.fallArea.red()) << "green down with Colors=1";
}

TEST_F(ChartPixels, TheCloseIsADashedLineAcrossTheDay) {
  const DayChart chart = knownDay();
  const QImage image = drawn(chart, true);
  const int row = pixelOf(chart, at(9, 0), 50000).y();
  const int dashes = countIn(image, row, ChartColours::of(true).reference);
  EXPECT_GT(dashes, DayChartView::kWidth / 4) << "drawn across the day";
  EXPECT_LT(dashes, DayChartView::kWidth - 20) << "with gaps: dashed";
}

TEST_F(ChartPixels, TheUpperLimitDrawnWhenNearTheLowerNot) {
  const DayChart chart = knownDay();
  ASSERT_TRUE(chart.limitUpShown);
  ASSERT_FALSE(chart.limitDownShown);
  const ChartColours colours = ChartColours::of(true);
  const QImage image = drawn(chart, true);
  const int limitRow = pixelOf(chart, at(9, 0), 55000).y();
  EXPECT_GT(countIn(image, limitRow, colours.limitUp), DayChartView::kWidth / 2);
  for (int y = 0; y < image.height(); ++y) {
    EXPECT_LT(countIn(image, y, colours.limitDown), 20) << "no lower limit line at row " << y;
  }
}

TEST_F(ChartPixels, TheTrialIsShadedApartAndTheVolumeStandsBeneath) {
  const DayChart chart = knownDay();
  const ChartColours colours = ChartColours::of(true);
  const QImage image = drawn(chart, true);
  const QRectF whole(0, 0, DayChartView::kWidth, DayChartView::kHeight);
  const ChartPlaces places = ChartPlaces::within(whole);
  EXPECT_EQ(image.pixelColor(pixelOf(chart, at(8, 35), 54500)), colours.trialGround);
  EXPECT_EQ(image.pixelColor(pixelOf(chart, at(13, 27), 54500)), colours.trialGround);
  EXPECT_EQ(image.pixelColor(pixelOf(chart, at(9, 30), 54500)), colours.ground);
  // The tallest bar (12:00-12:05: the 450 lots the 12:00 point added) reaches the top of the bars'
  // place; 08:30-08:35 none.
  const QRectF bars = places.volume;
  const auto barX = [&](int second) {
    return static_cast<int>(bars.left() + chartX(second) * bars.width()) + 2;
  };
  EXPECT_EQ(image.pixelColor(barX(at(12, 0)), static_cast<int>(bars.top()) + 1), colours.volume);
  EXPECT_EQ(image.pixelColor(barX(at(8, 30)), static_cast<int>(bars.bottom()) - 1), colours.ground);
}

TEST_F(ChartPixels, WithoutColoursTheAreasAreGrey) {
  const DayChart chart = knownDay();
  const QImage image = drawn(chart, false);
  const QColor above = image.pixelColor(pixelOf(chart, at(10, 0), 50000) + QPoint(0, -6));
  EXPECT_EQ(above, ChartColours::of(false).riseArea);
  EXPECT_EQ(above.red(), above.green());
  EXPECT_EQ(above.green(), above.blue());
}

TEST_F(ChartPixels, SharpOnAHighDensityScreen) {
  const DayChart chart = knownDay();
  QImage image(DayChartView::kWidth * 2, DayChartView::kHeight * 2, QImage::Format_RGB32);
  image.setDevicePixelRatio(2);
  QPainter painter(&image);
  const ChartColours colours = ChartColours::of(true);
  drawDayChart(painter, QRectF(0, 0, DayChartView::kWidth, DayChartView::kHeight), chart, colours);
  painter.end();
  const QPoint close10 = pixelOf(chart, at(10, 0), 50000) * 2;
  EXPECT_EQ(image.pixelColor(close10 + QPoint(0, -12)), colours.riseArea);
  EXPECT_EQ(image.pixelColor(close10 + QPoint(0, 12)), colours.ground);
}

TEST_F(ChartPixels, TheViewDrawsItsChartInTheLinesColours) {
  const DayChart chart = knownDay();
  DayChartView view;
  view.setChart(QStringLiteral("2330"), chart);
  const QPoint above = pixelOf(chart, at(10, 0), 50000) + QPoint(0, -6);
  EXPECT_EQ(view.grab().toImage().pixelColor(above), ChartColours::of(false).riseArea);
  view.showColours(true);
  EXPECT_EQ(view.grab().toImage().pixelColor(above), ChartColours::of(true).riseArea);
}

TEST(DayChartWords, SumTheDayForAScreenReader) {
  DayChartView view;
  view.setChart(QStringLiteral("2330"), knownDay());
  EXPECT_EQ(view.accessibleName(), QStringLiteral("Day chart"));
  EXPECT_EQ(view.accessibleDescription(),
            QStringLiteral("Day chart of 2330: open 505.00 at 09:00:00, high 540.00 at 10:00:00, "
                           "low 470.00 at 12:00:00, last 480.00 at 13:30:00, down 25.00 since the "
                           "open."));
  DayRecord quiet = knownDay().record;
  quiet.points.resize(1);  // the trial alone
  view.setChart(QStringLiteral("2330"), dayChartOf(quiet));
  EXPECT_EQ(view.accessibleDescription(), QStringLiteral("Day chart of 2330: no trade yet today."));
  view.setChart(QStringLiteral("2330"), std::nullopt);
  EXPECT_EQ(view.accessibleDescription(),
            QStringLiteral("No day chart of 2330 from this quote site."));
}

}  // namespace
}  // namespace twticker::test
