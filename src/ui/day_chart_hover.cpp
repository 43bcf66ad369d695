// The day chart's popup on hover.
#include "ui/day_chart_hover.h"

#include <QHelpEvent>

#include "page_form/day_record.h"
#include "platform/big5_qt.h"
#include "ui/day_chart_popup.h"
#include "ui/quote_line.h"
#include "ui/ticker_window.h"

namespace twticker {

DayChartHover::DayChartHover(TickerWindow& window, DayChartPopup& popup,
                             std::function<std::optional<QByteArray>(int slot)> codeOfSlot)
    : m_window(window), m_popup(popup), m_codeOfSlot(std::move(codeOfSlot)) {
  window.installEventFilter(this);
  for (int slot = 1; slot <= TickerWindow::kQuoteSlotCount; ++slot) {
    window.quoteLine(slot)->installEventFilter(this);
  }
}

bool DayChartHover::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Leave || event->type() == QEvent::Hide ||
      event->type() == QEvent::MouseButtonPress) {
    m_popup.hide();
    return false;
  }
  if (event->type() != QEvent::ToolTip) return false;
  const auto* help = static_cast<QHelpEvent*>(event);
  if (watched == &m_window) return onWindowToolTip(help->pos(), help->globalPos());
  for (int slot = 1; slot <= TickerWindow::kQuoteSlotCount; ++slot) {
    if (watched == m_window.quoteLine(slot)) return onLineToolTip(slot, help->globalPos());
  }
  return false;
}

bool DayChartHover::onLineToolTip(int slot, const QPoint& globalPos) {
  const std::optional<QByteArray> code = m_codeOfSlot(slot);
  if (!code || code->trimmed().isEmpty()) {
    m_popup.hide();
    return false;  // the plain tooltip, as before
  }
  QuoteLine* line = m_window.quoteLine(slot);
  m_popup.open(code->trimmed(), big5::decode(code->trimmed()), line->spokenWords(), globalPos);
  return true;
}

bool DayChartHover::onWindowToolTip(const QPoint& localPos, const QPoint& globalPos) {
  if (m_window.childAt(localPos) != nullptr) {
    m_popup.hide();
    return false;
  }
  m_popup.open(QByteArray(kIndexRecordCode.data(), static_cast<int>(kIndexRecordCode.size())),
               tr("the index"), big5::decode(m_window.caption().text()), globalPos);
  return true;
}

}  // namespace twticker
