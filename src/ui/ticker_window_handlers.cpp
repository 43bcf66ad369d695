// The ticker window's handlers: the code field, the wheel and the window closing.
#include <QCloseEvent>
#include <QWheelEvent>

#include "platform/handler_guard.h"
#include "ui/code_field.h"
#include "ui/long_code_entry.h"
#include "ui/push_button.h"
#include "ui/ticker_window.h"

namespace twticker {

namespace {

constexpr int kWheelNotch = 120;  // wheel units of one full notch
constexpr int kCodeLength = 4;    // bytes of a stock code

// The vertical turn of one wheel event. With Alt held, X11 wheels turn horizontally in Qt's
// eyes; the window takes those too, since any shift key may be held.
int verticalTurn(const QWheelEvent& event) {
  const QPoint delta = event.angleDelta();
  if (delta.y() == 0 && (event.modifiers() & Qt::AltModifier)) return delta.x();
  return delta.y();
}

}  // namespace

void TickerWindow::onCodeEdited() {
  m_guard.guarded([&] {
    // Only once the caret stands at the end of a four-byte code.
    if (m_codeField->selectionStartInBytes() != kCodeLength) return;
    if (m_codeField->text().size() != kCodeLength) return;
    m_queryButton->setFocus(Qt::OtherFocusReason);
    // A letter or digit typed now still goes into the field: codes can be longer than four.
    m_longCodeEntry->jumpedToQuery();
  });
}

void TickerWindow::onWheelTowardUser() {
  // Closes as the Close button does, but leaves the timers running.
  m_guard.guarded([&] { close(); });
}

void TickerWindow::closeEvent(QCloseEvent* event) {
  // The window hides now; the program ends (see app/ticker.h).
  emit closed();
  event->accept();
}

void TickerWindow::wheelEvent(QWheelEvent* event) { wheelTurned(event); }

bool TickerWindow::eventFilter(QObject* watched, QEvent* event) {
  // Whichever control has the focus or lies under the pointer, the turn is the window's. X11
  // sends wheel turns to the window under the pointer, so a turn over another program's window
  // never reaches this one.
  if (event->type() == QEvent::Wheel) {
    wheelTurned(static_cast<QWheelEvent*>(event));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TickerWindow::wheelTurned(QWheelEvent* event) {
  event->accept();
  // Finer steps add up to full notches; each full notch toward the user closes the window, a
  // turn away from the user does nothing.
  m_wheelDelta += verticalTurn(*event);
  while (m_wheelDelta <= -kWheelNotch) {
    m_wheelDelta += kWheelNotch;
    onWheelTowardUser();
  }
  while (m_wheelDelta >= kWheelNotch) m_wheelDelta -= kWheelNotch;
}

}  // namespace twticker
