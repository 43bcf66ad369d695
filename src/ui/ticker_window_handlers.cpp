// The ticker window's handlers: start-up, the pollers' ticks, Query, Close, the code field, the
// wheel and slot 1's transfer status.
#include <QCloseEvent>
#include <QWheelEvent>

#include "core/texts.h"
#include "platform/session.h"
#include "ui/code_field.h"
#include "ui/long_code_entry.h"
#include "ui/push_button.h"
#include "ui/ticker_window.h"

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

void TickerWindow::onCreated() {
  m_session.guarded([&] {
    for (std::size_t i = 0; i < m_configuredCodes.size(); ++i) {
      m_configuredCodes[i].setText(bytes(m_settings.codes[i]));
    }
    for (Poller& each : m_pollers) each.client.setTimeOut(m_timeOut);
    // Every poller but the query slot's, which waits for the Query button.
    for (int n = 1; n <= kPollerCount; ++n) {
      if (n != kQuerySlot) poller(n).timer.setInterval(kFirstInterval / m_periodDivisor);
    }
  });
}

void TickerWindow::onPollerTimeout(int number) {
  // The poller's number is the source of its reports: one box per poller at a time.
  m_session.guarded([&] { m_cycle.tick(number); }, number);
}

void TickerWindow::onQueryClicked() {
  m_session.guarded([&] {
    // Stopped first, so that the restart is a change even when the interval already is 1000:
    // every press restarts the one-second countdown.
    IntervalTimer& timer = poller(kQuerySlot).timer;
    timer.setInterval(0);
    timer.setInterval(kFirstInterval / m_periodDivisor);
  });
}

void TickerWindow::onCloseClicked() { stopPollersAndClose(); }

void TickerWindow::stopPollersAndClose() {
  m_session.guarded([&] {
    // The market index first, then the quote slots in order.
    poller(kIndexPoller).timer.setInterval(0);
    for (int n = 1; n < kIndexPoller; ++n) poller(n).timer.setInterval(0);
    close();
  });
}

void TickerWindow::onCodeEdited() {
  m_session.guarded([&] {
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
  m_session.guarded([&] { close(); });
}

void TickerWindow::onSlot1AboutToSend() {
  // The counts still describe slot 1's previous fetch.
  m_session.guarded([&] {
    const HttpClient& client = poller(1).client;
    m_transferStatus.setSimpleText(
        bytes(transferStatusText(client.bytesReceived(), client.bytesTotal())));
  });
}

void TickerWindow::closeEvent(QCloseEvent* event) {
  // The window hides now. Fetches in flight give up at once and write nothing (see
  // platform/http_client.h), so the program ends within moments, whatever a server does.
  endApplication();
  event->accept();
}

void TickerWindow::endApplication() { m_session.requestApplicationEnd(); }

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
