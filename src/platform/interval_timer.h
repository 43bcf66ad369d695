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

 signals:
  void timeout();

 private:
  QTimer m_timer;
  int m_interval = 0;
};

}  // namespace twticker
