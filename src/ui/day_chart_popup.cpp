// The day chart's popup.
#include "ui/day_chart_popup.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/day_chart_view.h"

namespace twticker {

DayChartPopup::DayChartPopup(DayRecordFetch fetch, QWidget* parent, SteadyNow now)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint),
      m_fetch(std::move(fetch)),
      m_now(std::move(now)) {
  setObjectName(QStringLiteral("dayChartPopup"));
  setWindowTitle(tr("Day chart"));
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setAttribute(Qt::WA_ShowWithoutActivating);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(3, 3, 3, 3);
  layout->setSpacing(2);
  m_chartView = new DayChartView(this);
  m_details = new QLabel(this);
  m_details->setTextFormat(Qt::PlainText);  // the line's words, never markup
  m_details->setWordWrap(true);
  m_details->setFixedWidth(DayChartView::kWidth);
  layout->addWidget(m_chartView);
  layout->addWidget(m_details);
  m_refreshTimer.setSingleShot(false);
  connect(&m_refreshTimer, &QTimer::timeout, this, &DayChartPopup::fetchNow);
}

void DayChartPopup::setRefresh(std::chrono::milliseconds refresh) {
  m_refresh = refresh;
  m_refreshTimer.setInterval(static_cast<int>(refresh.count()));
}

void DayChartPopup::showColours(bool shown) { m_chartView->showColours(shown); }

void DayChartPopup::open(const QByteArray& code, const QString& title, const QString& details,
                         const QPoint& globalPos) {
  m_details->setText(details);
  m_details->setVisible(!details.isEmpty());
  setAccessibleDescription(details);
  const bool sameLine = code == m_code && m_fetchedAt && m_now() - *m_fetchedAt < m_refresh;
  if (!sameLine) {
    m_code = code;
    m_title = title;
    m_chartView->setChart(title, std::nullopt);
    m_chartView->hide();
  }
  adjustSize();
  m_anchor = globalPos;
  place();
  show();
  m_refreshTimer.setInterval(static_cast<int>(m_refresh.count()));
  m_refreshTimer.start();
  // The popup shows the details at once; the chart follows its record.
  if (!sameLine) QTimer::singleShot(0, this, &DayChartPopup::fetchNow);
}

void DayChartPopup::fetchNow() {
  // The fetch keeps the event loop running: a refresh or another line's popup may come meanwhile
  // and waits for the next refresh.
  if (!isVisible() || m_code.isEmpty() || m_fetching) return;
  m_fetchedAt = m_now();
  const QByteArray code = m_code;
  m_fetching = true;
  std::optional<QByteArray> text;
  try {
    text = m_fetch(code);
  } catch (...) {
    text.reset();  // no chart; nothing escapes into the event loop
  }
  m_fetching = false;
  if (!isVisible() || code != m_code) {
    // Closed or moved on to another line while the fetch waited: that line's record now.
    m_fetchedAt.reset();
    if (isVisible()) QTimer::singleShot(0, this, &DayChartPopup::fetchNow);
    return;
  }
  std::optional<DayChart> chart;
  if (text)
    chart = dayChartOf(std::string_view(text->constData(), static_cast<std::size_t>(text->size())));
  m_chartView->setChart(m_title, std::move(chart));
  m_chartView->setVisible(m_chartView->chart().has_value());
  setAccessibleDescription(m_chartView->isVisible() ? m_chartView->accessibleDescription()
                                                    : m_details->text());
  adjustSize();
  place();
}

void DayChartPopup::place() {
  // Below the pointer, or above it where the screen ends: the window often sits at its bottom.
  QPoint at = m_anchor + QPoint(2, 16);
  if (const QScreen* screen = QGuiApplication::screenAt(m_anchor)) {
    const QRect room = screen->availableGeometry();
    if (at.y() + height() > room.bottom()) at.setY(m_anchor.y() - height() - 4);
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
    at.setY(std::max(at.y(), room.top()));
  }
  move(at);
}

void DayChartPopup::hideEvent(QHideEvent* event) {
  m_refreshTimer.stop();
  QFrame::hideEvent(event);
}

}  // namespace twticker
