// The settings window's holdings table: lots as rows, the unit a choice of 張 or 股.
#include "ui/holdings_table.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace twticker {
namespace {

QString translated(const char* text) {
  return QCoreApplication::translate(kSettingTextContext, text);
}

std::string cellText(const QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table->item(row, column);
  return item == nullptr ? std::string() : item->text().trimmed().toStdString();
}

// The unit's choices, in this order: 張 (1000 shares), 股 (single shares).
constexpr int kBoardLotChoice = 0;

}  // namespace

HoldingsTable::HoldingsTable(const SettingRow& row, const std::vector<FormHolding>& holdings,
                             QWidget* parent)
    : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  m_table = new QTableWidget(0, kColumnCount, this);
  m_table->setObjectName(QStringLiteral("holdings"));
  m_table->setAccessibleName(translated(row.name));
  m_table->setToolTip(translated(row.help));
  m_table->setHorizontalHeaderLabels(
      {tr("Code"), tr("Name"), tr("Shares"), tr("Unit"), tr("Cost")});
  m_table->verticalHeader()->hide();
  // Tab leaves the table for the next field; the arrow keys move between its cells.
  m_table->setTabKeyNavigation(false);
  m_table->setMinimumHeight(110);
  for (const FormHolding& holding : holdings) addRow(holding);
  m_problem = new QLabel(this);
  m_problem->setTextFormat(Qt::PlainText);
  m_problem->setWordWrap(true);
  m_add = new QPushButton(tr("Add holding"), this);
  m_remove = new QPushButton(tr("Remove holding"), this);
  grid->addWidget(m_table, 0, 0, 1, 2);
  grid->addWidget(m_add, 1, 0);
  grid->addWidget(m_remove, 1, 1, Qt::AlignLeft);
  grid->addWidget(m_problem, 2, 0, 1, 2);
  connect(m_table, &QTableWidget::itemChanged, this, &HoldingsTable::edited);
  connect(m_add, &QPushButton::clicked, this, [this] {
    addRow({});
    m_table->setCurrentCell(m_table->rowCount() - 1, kCode);
    m_table->setFocus();
  });
  connect(m_remove, &QPushButton::clicked, this, [this] {
    if (m_table->currentRow() >= 0) m_table->removeRow(m_table->currentRow());
    emit edited();
  });
}

void HoldingsTable::addRow(const FormHolding& holding) {
  const QSignalBlocker quiet(m_table);
  const int row = m_table->rowCount();
  m_table->insertRow(row);
  m_table->setItem(row, kCode, new QTableWidgetItem(QString::fromStdString(holding.code)));
  auto* name = new QTableWidgetItem();
  name->setFlags(name->flags() & ~Qt::ItemIsEditable);
  m_table->setItem(row, kName, name);
  m_table->setItem(row, kShares, new QTableWidgetItem(QString::fromStdString(holding.shares)));
  m_table->setItem(row, kCost, new QTableWidgetItem(QString::fromStdString(holding.cost)));
  auto* unit = new QComboBox(m_table);
  unit->addItems({QStringLiteral("張"), QStringLiteral("股")});
  unit->setAccessibleName(tr("Unit"));
  unit->setCurrentIndex(holding.boardLots ? kBoardLotChoice : 1);
  connect(unit, &QComboBox::currentIndexChanged, this, &HoldingsTable::edited);
  m_table->setCellWidget(row, kUnit, unit);
}

std::vector<FormHolding> HoldingsTable::holdings() const {
  std::vector<FormHolding> holdings;
  for (int row = 0; row < m_table->rowCount(); ++row) {
    const auto* unit = qobject_cast<const QComboBox*>(m_table->cellWidget(row, kUnit));
    FormHolding holding{cellText(m_table, row, kCode), cellText(m_table, row, kShares),
                        unit == nullptr || unit->currentIndex() == kBoardLotChoice,
                        cellText(m_table, row, kCost)};
    if (holding.code.empty() && holding.shares.empty() && holding.cost.empty()) continue;
    holdings.push_back(std::move(holding));
  }
  return holdings;
}

void HoldingsTable::showProblem(const QString& problem) {
  m_problem->setText(problem);
  m_table->setAccessibleDescription(problem);
}

void HoldingsTable::showName(const QString& code, const QString& name) {
  const QSignalBlocker quiet(m_table);
  for (int row = 0; row < m_table->rowCount(); ++row) {
    if (QString::fromStdString(cellText(m_table, row, kCode)).compare(code, Qt::CaseInsensitive) ==
        0) {
      m_table->item(row, kName)->setText(name);
    }
  }
}

QStringList HoldingsTable::codes() const {
  QStringList codes;
  for (int row = 0; row < m_table->rowCount(); ++row) {
    const QString code = QString::fromStdString(cellText(m_table, row, kCode));
    if (!code.isEmpty() && !codes.contains(code, Qt::CaseInsensitive)) codes << code;
  }
  return codes;
}

}  // namespace twticker
