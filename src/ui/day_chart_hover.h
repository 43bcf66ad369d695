// Resting the pointer on a quote line opens the day chart's popup for the line's code in place
// of a plain tooltip; resting it on the window's own ground (where no line or control lies)
// opens the index's, as the caption's chart. Leaving closes it.
#pragma once

#include <QObject>
#include <functional>
#include <optional>

namespace twticker {

class DayChartPopup;
class TickerWindow;

class DayChartHover : public QObject {
  Q_OBJECT
 public:
  // `codeOfSlot` gives the code a quote slot (1..6) polls, none when it polls none.
  DayChartHover(TickerWindow& window, DayChartPopup& popup,
                std::function<std::optional<QByteArray>(int slot)> codeOfSlot);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool onLineToolTip(int slot, const QPoint& globalPos);
  bool onWindowToolTip(const QPoint& localPos, const QPoint& globalPos);

  TickerWindow& m_window;
  DayChartPopup& m_popup;
  std::function<std::optional<QByteArray>(int slot)> m_codeOfSlot;
};

}  // namespace twticker
