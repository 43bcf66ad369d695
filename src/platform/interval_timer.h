// A timer with the desktop toolkit's interval rules: 0 stops it, the value it already has changes
// nothing (the rhythm goes on), any other value starts the countdown afresh.
#pragma once

#include <QObject>
#include <QTimer>

namespace twticker {

class IntervalTimer : public QObject {
  Q_OBJECT
 public:
  explicit IntervalTimer(QObject* parent = nullptr);

  int interval() const { return m_interval; }
  void setInterval(int ms);
  bool isActive() const { return m_timer.isActive(); }
  // The running countdown's identity, -1 while stopped: a new number each time the timer starts
  // afresh, the same one while its rhythm goes on. (Qt hands out its timer ids again after a
  // stop, so they cannot tell a restart apart.)
  int timerId() const { return m_timer.isActive() ? m_countdown : -1; }

 signals:
  void timeout();

 private:
  QTimer m_timer;
  int m_interval = 0;
  int m_countdown = 0;  // counts the fresh starts
};

}  // namespace twticker
