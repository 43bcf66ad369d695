// The day chart's drawing: a full day (3,600 points, volume in every interval) into the popup's
// image, at one and two device pixels per pixel.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "ui/day_chart_view.h"

namespace {

using namespace twticker;

DayChart fullDay() {
  DayRecord day;
  day.code = "2330";
  day.date = "20270104";
  day.reference = 100000;
  day.limitUp = 110000;
  day.limitDown = 90000;
  for (std::size_t i = 0; i < kMaxDayPoints; ++i) {
    const int second = kDayFirstSecond + static_cast<int>(i) * 5;
    const std::int64_t price = 100000 + static_cast<std::int64_t>((i * 37) % 1800) - 900;
    day.points.push_back(*dayPoint(second, price, static_cast<std::int64_t>(i) * 3,
                                   second < kDayOpenSecond || second >= kDayClosingTrialSecond));
  }
  return dayChartOf(day);
}

void BM_DrawFullDay(benchmark::State& state) {
  const int ratio = static_cast<int>(state.range(0));
  const DayChart chart = fullDay();
  QImage image(DayChartView::kWidth * ratio, DayChartView::kHeight * ratio,
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  const ChartColours colours = ChartColours::of(true);
  for (auto _ : state) {
    QPainter painter(&image);
    drawDayChart(painter, QRectF(0, 0, DayChartView::kWidth, DayChartView::kHeight), chart,
                 colours);
  }
  state.counters["points"] = static_cast<double>(chart.record.points.size());
}
BENCHMARK(BM_DrawFullDay)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ReadFullDay(benchmark::State& state) {
  const std::string text = writeDayRecord(fullDay().record);
  for (auto _ : state) benchmark::DoNotOptimize(dayChartOf(text));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadFullDay)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
