// The timer with the desktop toolkit's interval rules.
#include "platform/interval_timer.h"

namespace twticker {

IntervalTimer::IntervalTimer(QObject* parent) : QObject(parent) {
  // A precise timer keeps the rhythm of its ticks instead of drifting to a coarser grid.
  m_timer.setTimerType(Qt::PreciseTimer);
  connect(&m_timer, &QTimer::timeout, this, &IntervalTimer::timeout);
}

void IntervalTimer::setInterval(int ms) {
  // The value it already has changes nothing: the countdown in progress goes on.
  if (ms == m_interval) return;
  m_timer.stop();
  m_interval = ms;
  if (ms > 0) {
    m_timer.start(ms);
    ++m_countdown;
  }
}

}  // namespace twticker
