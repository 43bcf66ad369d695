// The handlers of Form1: start-up, the pollers' ticks, Query, Close, the code field, the wheel
// and slot 1's transfer status.
#include <QCloseEvent>
#include <QWheelEvent>

#include "core/texts.h"
#include "platform/handler_guard.h"
#include "ui/code_field.h"
#include "ui/form1.h"
#include "ui/push_button.h"

namespace twticker {

namespace {

constexpr int kFirstInterval = 1000;  // ms before a poller's first tick
constexpr int kWheelNotch = 120;      // wheel units of one full notch
constexpr int kCodeLength = 4;        // bytes of a stock code

QByteArray bytes(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The vertical turn of one wheel event. With Alt held, X11 wheels turn horizontally in Qt's
// eyes; the window takes those too, since any shift key may be held.
int verticalTurn(const QWheelEvent& event) {
  const QPoint delta = event.angleDelta();
  if (delta.y() == 0 && (event.modifiers() & Qt::AltModifier)) return delta.x();
  return delta.y();
}

}  // namespace

void Form1::FormCreate() {
  guarded([&] {
    const std::array<ByteText*, 5> codeFields{&Edit1, &Edit2, &Edit3, &Edit4, &Edit6};
    for (std::size_t i = 0; i < codeFields.size(); ++i) {
      codeFields[i]->setText(bytes(m_settings.codes[i]));
    }
    for (HttpClient* client : clients()) client->setTimeOut(m_timeOut);
    // Timer5, the query slot's, waits for the Query button.
    for (IntervalTimer* timer : {&Timer1, &Timer2, &Timer3, &Timer4, &Timer6, &Timer7}) {
      timer->setInterval(kFirstInterval);
    }
  });
}

void Form1::Timer1Timer() {
  guarded([&] { m_cycle.tick(1); });
}
void Form1::Timer2Timer() {
  guarded([&] { m_cycle.tick(2); });
}
void Form1::Timer3Timer() {
  guarded([&] { m_cycle.tick(3); });
}
void Form1::Timer4Timer() {
  guarded([&] { m_cycle.tick(4); });
}
void Form1::Timer5Timer() {
  guarded([&] { m_cycle.tick(5); });
}
void Form1::Timer6Timer() {
  guarded([&] { m_cycle.tick(6); });
}
void Form1::Timer7Timer() {
  guarded([&] { m_cycle.tick(7); });
}

void Form1::Button1Click() {
  guarded([&] {
    // Stopped first, so that the restart is a change even when the interval already is 1000:
    // every press restarts the one-second countdown.
    Timer5.setInterval(0);
    Timer5.setInterval(kFirstInterval);
  });
}

void Form1::Button4Click() {
  guarded([&] {
    for (IntervalTimer* timer : {&Timer7, &Timer1, &Timer2, &Timer3, &Timer4, &Timer5, &Timer6}) {
      timer->setInterval(0);
    }
    close();
  });
}

void Form1::Edit5Change() {
  guarded([&] {
    // Only once the caret stands at the end of a four-byte code.
    if (Edit5->selectionStartInBytes() != kCodeLength) return;
    if (Edit5->text().size() == kCodeLength) Button1->setFocus(Qt::OtherFocusReason);
  });
}

void Form1::FormMouseWheelDown() {
  // Closes as the Close button does, but leaves the timers running.
  guarded([&] { close(); });
}

void Form1::NMHTTP1AboutToSend() {
  // The counts still describe slot 1's previous fetch.
  guarded([&] {
    StatusBar1.setSimpleText(
        bytes(transferStatusText(NMHTTP1.bytesReceived(), NMHTTP1.bytesTotal())));
  });
}

void Form1::closeEvent(QCloseEvent* event) {
  // The window hides now; the program ends once every handler in progress has run to its end.
  endApplication();
  event->accept();
}

void Form1::endApplication() { requestApplicationEnd(); }

void Form1::wheelEvent(QWheelEvent* event) { wheelTurned(event); }

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  // Whichever control has the focus or lies under the pointer, the turn is the window's. X11
  // sends wheel turns to the window under the pointer, so a turn over another program's window
  // never reaches this one.
  if (event->type() == QEvent::Wheel) {
    wheelTurned(static_cast<QWheelEvent*>(event));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void Form1::wheelTurned(QWheelEvent* event) {
  event->accept();
  // Finer steps add up to full notches; each full notch toward the user closes the window, a
  // turn away from the user does nothing.
  m_wheelDelta += verticalTurn(*event);
  while (m_wheelDelta <= -kWheelNotch) {
    m_wheelDelta += kWheelNotch;
    FormMouseWheelDown();
  }
  while (m_wheelDelta >= kWheelNotch) m_wheelDelta -= kWheelNotch;
}

}  // namespace twticker
