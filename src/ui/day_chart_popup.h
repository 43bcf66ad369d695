// The popup that opens when the pointer rests on a quote line (or on the window's own ground, for
// the index): the day's chart of the line above the line's details. The chart's record is asked
// for only when the popup opens, and at most once per refresh while it stays open.
#pragma once

#include <QByteArray>
#include <QFrame>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class QLabel;

namespace twticker {

class DayChartView;

// The record's text for a code, or none when the site has none (or the fetch failed).
using DayRecordFetch = std::function<std::optional<QByteArray>(const QByteArray& code)>;
using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

class DayChartPopup : public QFrame {
  Q_OBJECT
 public:
  explicit DayChartPopup(DayRecordFetch fetch, QWidget* parent = nullptr,
                         SteadyNow now = &std::chrono::steady_clock::now);

  // Opens at `globalPos` for `code`, named `title` in words, with the line's `details` beneath.
  void open(const QByteArray& code, const QString& title, const QString& details,
            const QPoint& globalPos);
  // How often the record may be asked for while the popup is open.
  void setRefresh(std::chrono::milliseconds refresh);
  void showColours(bool shown);

  DayChartView* chartView() const { return m_chartView; }
  QLabel* detailsLabel() const { return m_details; }

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void fetchNow();
  void place();

  DayRecordFetch m_fetch;
  SteadyNow m_now;
  DayChartView* m_chartView = nullptr;
  QLabel* m_details = nullptr;
  QTimer m_refreshTimer;
  std::chrono::milliseconds m_refresh{20000};
  QPoint m_anchor;
  QByteArray m_code;
  QString m_title;
  std::optional<std::chrono::steady_clock::time_point> m_fetchedAt;
  bool m_fetching = false;
};

}  // namespace twticker
