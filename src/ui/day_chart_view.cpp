// The day's chart, drawn.
#include "ui/day_chart_view.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "page_form/day_record.h"
#include "ui/big5_label.h"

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

// The matched trades' line, and the area between it and yesterday's close.
void drawPrice(QPainter& painter, const QRectF& plot, const DayChart& chart,
               const ChartColours& colours) {
  QPainterPath line;
  for (const DayPoint& p : chart.record.points) {
    if (p.trial) continue;
    const QPointF at = placeOf(plot, chart, p.second(), p.price);
    if (line.elementCount() == 0) {
      line.moveTo(at);
    } else {
      line.lineTo(at);
    }
  }
  if (line.elementCount() == 0) return;
  const double referenceY = placeOf(plot, chart, kDayFirstSecond, chart.record.reference).y();
  QPainterPath area = line;
  area.lineTo(line.currentPosition().x(), referenceY);
  area.lineTo(line.elementAt(0).x, referenceY);
  area.closeSubpath();
  painter.save();
  painter.setClipRect(QRectF(plot.left(), plot.top(), plot.width(), referenceY - plot.top()));
  painter.fillPath(area, colours.riseArea);
  painter.setClipRect(QRectF(plot.left(), referenceY, plot.width(), plot.bottom() - referenceY));
  painter.fillPath(area, colours.fallArea);
  painter.restore();
  painter.setPen(QPen(colours.priceLine, 1.2));
  painter.drawPath(line);
}

void drawLevel(QPainter& painter, const QRectF& plot, double y, const QPen& pen) {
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
  painter.setPen(QPen(colours.trialMark, 1));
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
  const QColor rise = coloursShown ? Big5Label::kRiseColour : QColor(0x40, 0x40, 0x40);
  const QColor fall = coloursShown ? Big5Label::kFallColour : QColor(0xA0, 0xA0, 0xA0);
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
  painter.setRenderHint(QPainter::Antialiasing, true);
  drawPrice(painter, places.price, chart, colours);
  painter.setRenderHint(QPainter::Antialiasing, false);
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
