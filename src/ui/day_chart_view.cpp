// The day's chart, drawn.
#include "ui/day_chart_view.h"

#include <QCoreApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "page_form/day_record.h"
#include "ui/quote_line.h"

namespace twticker {
namespace {

QString price(std::int64_t hundredths) {
  return QString::fromStdString(hundredthsText(hundredths));
}
QString clock(int second) { return QString::fromStdString(clockText(second)); }

// A tint of `colour` over white: areas stay light under the price line.
QColor tint(const QColor& colour, int percent) {
  const auto mix = [&](int c) { return 255 - (255 - c) * percent / 100; };
  return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

QPointF placeOf(const QRectF& plot, const DayChart& chart, int second, std::int64_t value) {
  return {plot.left() + chartX(second) * plot.width(),
          plot.bottom() - chartY(chart, value) * plot.height()};
}

void drawTrialGround(QPainter& painter, const QRectF& plot, const ChartColours& colours) {
  for (const auto& [from, to] : {std::pair(kDayFirstSecond, kDayOpenSecond),
                                 std::pair(kDayClosingTrialSecond, kDayCloseSecond)}) {
    const double left = plot.left() + chartX(from) * plot.width();
    const double right = plot.left() + chartX(to) * plot.width();
    painter.fillRect(QRectF(left, plot.top(), right - left, plot.height()), colours.trialGround);
  }
}

// The matched trades' line, at most four corners per device pixel column (its first, lowest,
// highest and last point): a full day draws as fast as a short one and looks the same.
QPolygonF priceLine(const QRectF& plot, const DayChart& chart, double devicePixelRatio) {
  QPolygonF line;
  int column = -1;
  QPointF first, low, high, last;
  const auto flush = [&] {
    if (column < 0) return;
    for (const QPointF& corner :
         {first, low.y() > high.y() ? high : low, low.y() > high.y() ? low : high, last}) {
      if (line.isEmpty() || line.last() != corner) line << corner;
    }
  };
  for (const DayPoint& p : chart.record.points) {
    if (p.trial) continue;
    const QPointF at = placeOf(plot, chart, p.second(), p.price);
    const int here = static_cast<int>(at.x() * devicePixelRatio);
    if (here != column) {
      flush();
      column = here;
      first = low = high = at;
    }
    if (at.y() > low.y()) low = at;  // down the screen: a lower price
    if (at.y() < high.y()) high = at;
    last = at;
  }
  flush();
  return line;
}

// The area between the line and yesterday's close, one device pixel column at a time (the line's
// height there, between its corners): a plain fill however often the day crosses the close.
void drawArea(QPainter& painter, const QRectF& plot, const QPolygonF& line, double referenceY,
              const ChartColours& colours, double ratio) {
  const double step = 1.0 / ratio;
  QPointF from = line.first();
  for (const QPointF& to : line) {
    if (to.x() < from.x() + step && &to != &line.first() && &to != &line.last()) continue;
    for (double x = std::floor(from.x() * ratio) / ratio; x <= to.x(); x += step) {
      const double share = to.x() > from.x() ? (x - from.x()) / (to.x() - from.x()) : 1.0;
      const double y = from.y() + std::clamp(share, 0.0, 1.0) * (to.y() - from.y());
      if (x < plot.left() || x >= plot.right()) continue;
      painter.fillRect(QRectF(x, std::min(y, referenceY), step, std::abs(y - referenceY)),
                       y < referenceY ? colours.riseArea : colours.fallArea);
    }
    from = to;
  }
}

// The line, and the area between it and yesterday's close.
void drawPrice(QPainter& painter, const QRectF& plot, const DayChart& chart,
               const ChartColours& colours) {
  const double ratio = painter.device()->devicePixelRatioF();
  const QPolygonF line = priceLine(plot, chart, ratio);
  if (line.isEmpty()) return;
  const double referenceY = placeOf(plot, chart, kDayFirstSecond, chart.record.reference).y();
  drawArea(painter, plot, line, referenceY, colours, ratio);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Cosmetic: one pixel wide on any screen, which keeps a full day's line fast and sharp.
  QPen pen(colours.priceLine, 1);
  pen.setCosmetic(true);
  painter.setPen(pen);
  painter.drawPolyline(line);
  painter.setRenderHint(QPainter::Antialiasing, false);
}

void drawLevel(QPainter& painter, const QRectF& plot, double y, QPen pen) {
  pen.setCosmetic(true);
  painter.setPen(pen);
  painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
}

void drawLevels(QPainter& painter, const QRectF& plot, const DayChart& chart,
                const ChartColours& colours) {
  const auto yOf = [&](std::int64_t v) { return placeOf(plot, chart, kDayFirstSecond, v).y(); };
  drawLevel(painter, plot, yOf(chart.record.reference), QPen(colours.reference, 1, Qt::DashLine));
  if (chart.limitUpShown)
    drawLevel(painter, plot, yOf(*chart.record.limitUp), QPen(colours.limitUp, 1));
  if (chart.limitDownShown) {
    drawLevel(painter, plot, yOf(*chart.record.limitDown), QPen(colours.limitDown, 1));
  }
}

void drawTrialMarks(QPainter& painter, const QRectF& plot, const DayChart& chart,
                    const ChartColours& colours) {
  QPen pen(colours.trialMark, 1);
  pen.setCosmetic(true);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  for (const DayPoint& p : chart.record.points) {
    if (p.trial) painter.drawEllipse(placeOf(plot, chart, p.second(), p.price), 2.0, 2.0);
  }
}

void drawVolumes(QPainter& painter, const QRectF& bars, const DayChart& chart,
                 const ChartColours& colours) {
  if (chart.largestVolume <= 0) return;
  const double width = bars.width() / kVolumeIntervalCount;
  for (int i = 0; i < kVolumeIntervalCount; ++i) {
    const std::int64_t volume = chart.intervalVolumes[static_cast<std::size_t>(i)];
    if (volume <= 0) continue;
    const double height =
        bars.height() * static_cast<double>(volume) / static_cast<double>(chart.largestVolume);
    painter.fillRect(QRectF(bars.left() + i * width + 0.5, bars.bottom() - height,
                            std::max(width - 1.0, 1.0), height),
                     colours.volume);
  }
}

}  // namespace

ChartColours ChartColours::of(bool coloursShown) {
  ChartColours c;
  c.ground = Qt::white;
  c.trialGround = QColor(0xF0, 0xF0, 0xF0);
  const QColor rise = coloursShown ? QuoteLine::kRiseColour : QColor(0x40, 0x40, 0x40);
  const QColor fall = coloursShown ? QuoteLine::kFallColour : QColor(0xA0, 0xA0, 0xA0);
  c.riseArea = tint(rise, 30);
  c.fallArea = tint(fall, 30);
  c.priceLine = QColor(0x20, 0x20, 0x20);
  c.reference = QColor(0x60, 0x60, 0x60);
  c.limitUp = rise;
  c.limitDown = fall;
  c.trialMark = QColor(0x30, 0x50, 0xC0);
  c.volume = QColor(0x70, 0x70, 0x90);
  return c;
}

ChartPlaces ChartPlaces::within(const QRectF& area) {
  // Three quarters for the price, a quarter for the volume, a gap between.
  const QRectF inner = area.adjusted(2, 2, -2, -2);
  const double priceHeight = inner.height() * 0.74;
  return {QRectF(inner.left(), inner.top(), inner.width(), priceHeight),
          QRectF(inner.left(), inner.top() + priceHeight + 4, inner.width(),
                 inner.height() - priceHeight - 4)};
}

void drawDayChart(QPainter& painter, const QRectF& area, const DayChart& chart,
                  const ChartColours& colours) {
  const ChartPlaces places = ChartPlaces::within(area);
  painter.fillRect(area, colours.ground);
  drawTrialGround(painter, places.price, colours);
  drawPrice(painter, places.price, chart, colours);
  drawLevels(painter, places.price, chart, colours);
  painter.setRenderHint(QPainter::Antialiasing, true);
  drawTrialMarks(painter, places.price, chart, colours);
  painter.setRenderHint(QPainter::Antialiasing, false);
  drawVolumes(painter, places.volume, chart, colours);
}

QString dayChartWords(const QString& title, const DayChart& chart) {
  const auto tr = [](const char* text) {
    return QCoreApplication::translate("DayChartView", text);
  };
  if (!chart.summary) return tr("Day chart of %1: no trade yet today.").arg(title);
  const DaySummary& s = *chart.summary;
  const std::int64_t change = s.changeSinceOpen;
  const QString since = change > 0   ? tr("up %1 since the open").arg(price(change))
                        : change < 0 ? tr("down %1 since the open").arg(price(-change))
                                     : tr("unchanged since the open");
  return tr("Day chart of %1: open %2 at %3, high %4 at %5, low %6 at %7, last %8 at %9, %10.")
      .arg(title, price(s.open.price), clock(s.open.second), price(s.high.price),
           clock(s.high.second), price(s.low.price), clock(s.low.second), price(s.last.price),
           clock(s.last.second))
      .arg(since);
}

DayChartView::DayChartView(QWidget* parent) : QWidget(parent) {
  setFixedSize(kWidth, kHeight);
  setAccessibleName(tr("Day chart"));
}

void DayChartView::setChart(const QString& title, std::optional<DayChart> chart) {
  m_chart = std::move(chart);
  setAccessibleDescription(m_chart ? dayChartWords(title, *m_chart)
                                   : tr("No day chart of %1 from this quote site.").arg(title));
  update();
}

void DayChartView::showColours(bool shown) {
  m_coloursShown = shown;
  update();
}

void DayChartView::paintEvent(QPaintEvent*) {
  if (!m_chart) return;
  QPainter painter(this);
  drawDayChart(painter, QRectF(rect()), *m_chart, ChartColours::of(m_coloursShown));
}

}  // namespace twticker
