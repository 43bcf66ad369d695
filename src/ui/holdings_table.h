// The settings window's holdings: a table of lots (code, name, shares in 張 or 股, cost) with
// buttons to add and remove a row, and the reason a row is refused.
#pragma once

#include <QWidget>
#include <vector>

#include "core/setting_rows.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace twticker {

class HoldingsTable : public QWidget {
  Q_OBJECT
 public:
  enum Column { kCode, kName, kShares, kUnit, kCost, kColumnCount };

  HoldingsTable(const SettingRow& row, const std::vector<FormHolding>& holdings,
                QWidget* parent = nullptr);

  // The rows as they stand; rows left empty are no rows.
  std::vector<FormHolding> holdings() const;
  // Shows why the table is refused (empty: it is fine).
  void showProblem(const QString& problem);
  // A code's name for the rows holding it (the window looks names up as codes are typed).
  void showName(const QString& code, const QString& name);
  QStringList codes() const;

  QTableWidget* table() const { return m_table; }
  QLabel* problem() const { return m_problem; }
  QPushButton* addButton() const { return m_add; }
  QPushButton* removeButton() const { return m_remove; }

 signals:
  void edited();

 private:
  void addRow(const FormHolding& holding);

  QTableWidget* m_table = nullptr;
  QLabel* m_problem = nullptr;
  QPushButton* m_add = nullptr;
  QPushButton* m_remove = nullptr;
};

}  // namespace twticker
