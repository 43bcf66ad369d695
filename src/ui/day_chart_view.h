// The day's chart of a line, drawn with QPainter: the price from 08:30 to 13:30 against
// yesterday's close (dashed), the area above it in the rising colour and below it in the falling
// one, the limits as thin lines when the day came near them, the trial prices as rings on a
// shaded ground, and the volume per five minutes as bars underneath.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/day_chart.h"

class QPainter;

namespace twticker {

struct ChartColours {
  QColor ground, trialGround, riseArea, fallArea, priceLine, reference, limitUp, limitDown,
      trialMark, volume;
  // [Display] Colors=1: red above yesterday's close, green below; without, shades of grey.
  static ChartColours of(bool coloursShown);
};

// Where the price plot and the volume bars stand within a chart's area.
struct ChartPlaces {
  QRectF price, volume;
  static ChartPlaces within(const QRectF& area);
};

// Draws `chart` into `area` of `painter` (in device-independent pixels).
void drawDayChart(QPainter& painter, const QRectF& area, const DayChart& chart,
                  const ChartColours& colours);

// The chart in words for a screen reader: open, high and low with their times, the last price
// and the change since the open. `title` names the line ("2330", "the index").
QString dayChartWords(const QString& title, const DayChart& chart);

class DayChartView : public QWidget {
  Q_OBJECT
 public:
  explicit DayChartView(QWidget* parent = nullptr);

  // None: the site has no record for the line; the view then draws nothing and says so.
  void setChart(const QString& title, std::optional<DayChart> chart);
  void showColours(bool shown);
  const std::optional<DayChart>& chart() const { return m_chart; }

  QSize sizeHint() const override { return {kWidth, kHeight}; }

  static constexpr int kWidth = 300;
  static constexpr int kHeight = 150;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<DayChart> m_chart;
  bool m_coloursShown = false;
};

}  // namespace twticker
