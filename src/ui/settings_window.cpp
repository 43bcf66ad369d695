// The settings window: its fields, their checks, the names looked up as codes are typed, and OK.
#include "ui/settings_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <exception>

#include "core/holdings_form.h"
#include "ui/holdings_table.h"
#include "ui/settings_words.h"

namespace twticker {
namespace {

// Pixels of the column beside the fields: room for a stock's name or a field's reason.
constexpr int kReasonWidth = 260;
// Rows of the alert table in sight at once; more scroll.
constexpr int kShownAlertRows = 5;

// The table's height for `rows` rows under its header, inside its frame.
int alertTableHeight(const QTableWidget& table, int rows) {
  return table.horizontalHeader()->sizeHint().height() +
         rows * table.verticalHeader()->defaultSectionSize() + 2 * table.frameWidth();
}

std::string textOf(const QLineEdit* field) { return field->text().trimmed().toStdString(); }

std::string cellText(const QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table->item(row, column);
  return item == nullptr ? std::string() : item->text().trimmed().toStdString();
}

// A label of the window: plain text only, whatever a server or the user put in it.
QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  // A reason may be longer than its column: it wraps rather than being cut at the edge.
  label->setWordWrap(true);
  return label;
}

QLineEdit* field(const std::string& text, QWidget* parent) {
  return new QLineEdit(QString::fromStdString(text), parent);
}

// A text of the settings' table in the user's language; a code's texts name its line (%1).
QString rowText(const char* text, const SettingRow& row) {
  const QString words = QCoreApplication::translate(kSettingTextContext, text);
  return row.kind == SettingKind::Code ? words.arg(row.line) : words;
}

// The field's name for screen readers and its tool tip, from its row.
void describe(QWidget* field, const SettingRow& row) {
  if (row.name != nullptr) field->setAccessibleName(rowText(row.name, row));
  field->setToolTip(rowText(row.help, row));
}

// Says why a field is refused, in its own label and as the field's description.
void showProblem(QLabel* label, QWidget* field, const QString& problem) {
  label->setText(problem);
  field->setAccessibleDescription(problem);
}

QString reasonWords(const std::optional<std::string>& problem) {
  return problem ? problemWords(*problem) : QString();
}

}  // namespace

SettingsWindow::SettingsWindow(HandlerGuard& guard, const SettingsForm& form,
                               std::optional<bool> startAtLogin, Saver saver, QWidget* parent)
    : QDialog(parent), m_guard(guard), m_saver(std::move(saver)) {
  setObjectName(QStringLiteral("settingsWindow"));
  setWindowTitle(tr("Settings"));
  auto* grid = new QGridLayout(this);
  // Tab order follows the form, top to bottom.
  QList<QWidget*> order;
  int gridRow = 0;
  const auto rows = settingRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool nextBeside = i + 1 < rows.size() && rows[i + 1].besidePrevious;
    createRow(*grid, gridRow, rows[i], form, nextBeside, order);
  }
  if (startAtLogin) {
    m_startAtLogin = new QCheckBox(tr("&Start at login"), this);
    m_startAtLogin->setChecked(*startAtLogin);
    grid->addWidget(m_startAtLogin, gridRow, 1, 1, 2);
    order << m_startAtLogin;
  }
  createButtons(*grid, gridRow + 1);
  order << m_ok << m_cancel;
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  checkFields();
  // The names come once the window is up: a fetch waits in the event loop, never in here.
  for (QTimer& timer : m_lookupTimers) timer.start();
  if (m_holdings != nullptr) m_holdingsLookupTimer.start();
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::createRow(QGridLayout& grid, int& gridRow, const SettingRow& row,
                               const SettingsForm& form, bool nextBeside, QList<QWidget*>& order) {
  switch (row.kind) {
    case SettingKind::Code:
      createCode(grid, gridRow, row, form);
      order << m_codes.at(static_cast<std::size_t>(row.line - 1));
      break;
    case SettingKind::Switch: {
      auto* box = new QCheckBox(rowText(row.label, row), this);
      box->setChecked(form.*row.on);
      describe(box, row);
      if (row.besidePrevious) {
        grid.addWidget(box, --gridRow, 2);
      } else {
        // Across both columns, unless a switch follows beside it.
        grid.addWidget(box, gridRow, 1, 1, nextBeside ? 1 : 2);
      }
      m_switches[&row] = box;
      order << box;
      break;
    }
    case SettingKind::Bands:
      createAlerts(grid, gridRow, row, form);
      order << m_alerts << m_addAlert << m_removeAlert;
      gridRow += 2;
      break;
    case SettingKind::Holdings:
      createHoldings(grid, gridRow, row, form);
      order << m_holdings->table() << m_holdings->addButton() << m_holdings->removeButton();
      break;
    default:
      order << createTextField(grid, gridRow, row, form);
  }
  ++gridRow;
}

void SettingsWindow::createCode(QGridLayout& grid, int gridRow, const SettingRow& row,
                                const SettingsForm& form) {
  const int line = row.line;
  const auto i = static_cast<std::size_t>(line - 1);
  m_codes[i] = field(textField(form, row), this);
  describe(m_codes[i], row);
  m_codes[i]->setObjectName(QStringLiteral("code%1").arg(line));
  m_codes[i]->setMaxLength(static_cast<int>(row.maxBytes) + 4);
  m_names[i] = plainLabel({}, this);
  m_names[i]->setObjectName(QStringLiteral("name%1").arg(line));
  // Read out as what it shows; its accessible description tells which line it belongs to.
  m_names[i]->setAccessibleDescription(tr("Name %1").arg(line));
  m_names[i]->setMinimumWidth(kReasonWidth);
  QLabel* label = plainLabel(rowText(row.label, row), this);
  label->setBuddy(m_codes[i]);
  grid.addWidget(label, gridRow, 0);
  grid.addWidget(m_codes[i], gridRow, 1);
  grid.addWidget(m_names[i], gridRow, 2);
  m_lookupTimers[i].setSingleShot(true);
  m_lookupTimers[i].setInterval(kDefaultLookupDelay);
  connect(&m_lookupTimers[i], &QTimer::timeout, this, [this, line] { lookUpName(line); });
  connect(m_codes[i], &QLineEdit::textChanged, this, &SettingsWindow::checkFields);
  connect(m_codes[i], &QLineEdit::textEdited, this, [this, line] { onCodeEdited(line); });
  m_lookupClients[i] = std::make_unique<HttpClient>(m_guard);
  m_lookupClients[i]->setTimeOut(kLookupTimeOut);
}

QLineEdit* SettingsWindow::createTextField(QGridLayout& grid, int gridRow, const SettingRow& row,
                                           const SettingsForm& form) {
  QLineEdit* edit = field(textField(form, row), this);
  describe(edit, row);
  QLabel* problem = plainLabel({}, this);
  QLabel* label = plainLabel(rowText(row.label, row), this);
  label->setBuddy(edit);
  grid.addWidget(label, gridRow, 0);
  grid.addWidget(edit, gridRow, 1);
  grid.addWidget(problem, gridRow, 2);
  m_textFields[&row] = edit;
  m_problems[&row] = problem;
  connect(edit, &QLineEdit::textChanged, this, &SettingsWindow::checkFields);
  if (row.kind == SettingKind::Host) {
    m_host = edit;
    m_host->setObjectName(QStringLiteral("host"));
    // Names are looked up on the host: a new host asks again.
    connect(edit, &QLineEdit::textChanged, this, [this] {
      for (int line = 1; line <= 5; ++line) onCodeEdited(line);
    });
  }
  return edit;
}

void SettingsWindow::createAlerts(QGridLayout& grid, int gridRow, const SettingRow& row,
                                  const SettingsForm& form) {
  m_alerts = new QTableWidget(0, 3, this);
  m_alerts->setObjectName(QStringLiteral("alerts"));
  describe(m_alerts, row);
  m_alerts->setHorizontalHeaderLabels({tr("Code"), tr("Low"), tr("High")});
  m_alerts->verticalHeader()->hide();
  // Tab leaves the table for the next field; the arrow keys move between its cells.
  m_alerts->setTabKeyNavigation(false);
  m_alerts->setMinimumHeight(alertTableHeight(*m_alerts, kShownAlertRows));
  for (const FormBand& band : form.bands) addAlertRow(band);
  QLabel* label = plainLabel(rowText(row.label, row), this);
  label->setBuddy(m_alerts);
  m_alertProblem = plainLabel({}, this);
  m_addAlert = new QPushButton(tr("Add alert"), this);
  m_removeAlert = new QPushButton(tr("Remove alert"), this);
  grid.addWidget(label, gridRow, 0, Qt::AlignTop);
  grid.addWidget(m_alerts, gridRow, 1, 1, 2);
  grid.addWidget(m_addAlert, gridRow + 1, 1);
  grid.addWidget(m_removeAlert, gridRow + 1, 2, Qt::AlignLeft);
  grid.addWidget(m_alertProblem, gridRow + 2, 1, 1, 2);
  connect(m_alerts, &QTableWidget::itemChanged, this, &SettingsWindow::checkFields);
  connect(m_addAlert, &QPushButton::clicked, this, [this] {
    addAlertRow({});
    // The new row in sight and in hand: what is typed next goes into its code cell.
    const int row = m_alerts->rowCount() - 1;
    m_alerts->setCurrentCell(row, 0);
    m_alerts->scrollToItem(m_alerts->item(row, 0));
    m_alerts->setFocus();
    m_alerts->editItem(m_alerts->item(row, 0));
  });
  connect(m_removeAlert, &QPushButton::clicked, this, [this] {
    if (m_alerts->currentRow() >= 0) m_alerts->removeRow(m_alerts->currentRow());
    checkFields();
  });
}

void SettingsWindow::createHoldings(QGridLayout& grid, int gridRow, const SettingRow& row,
                                    const SettingsForm& form) {
  m_holdings = new HoldingsTable(row, form.holdings, this);
  QLabel* label = plainLabel(rowText(row.label, row), this);
  label->setBuddy(m_holdings->table());
  grid.addWidget(label, gridRow, 0, Qt::AlignTop);
  grid.addWidget(m_holdings, gridRow, 1, 1, 2);
  m_holdingsLookupClient = std::make_unique<HttpClient>(m_guard);
  m_holdingsLookupClient->setTimeOut(kLookupTimeOut);
  m_holdingsLookupTimer.setSingleShot(true);
  m_holdingsLookupTimer.setInterval(kDefaultLookupDelay);
  connect(&m_holdingsLookupTimer, &QTimer::timeout, this, &SettingsWindow::lookUpHoldingNames);
  connect(m_holdings, &HoldingsTable::edited, this, [this] {
    checkFields();
    m_holdingsLookupTimer.start();
  });
}

void SettingsWindow::createButtons(QGridLayout& grid, int gridRow) {
  m_saveProblem = plainLabel({}, this);
  m_saveProblem->setObjectName(QStringLiteral("saveProblem"));
  m_saveProblem->setAccessibleDescription(tr("Save problem"));
  m_saveProblem->setWordWrap(true);
  m_ok = new QPushButton(tr("OK"), this);
  m_cancel = new QPushButton(tr("Cancel"), this);
  // Enter anywhere in the form saves; Esc cancels (QDialog's own).
  m_ok->setDefault(true);
  m_cancel->setAutoDefault(false);
  grid.addWidget(m_saveProblem, gridRow, 0, 1, 3);
  grid.addWidget(m_ok, gridRow + 1, 1);
  grid.addWidget(m_cancel, gridRow + 1, 2, Qt::AlignLeft);
  connect(m_ok, &QPushButton::clicked, this, &SettingsWindow::accept);
  connect(m_cancel, &QPushButton::clicked, this, &SettingsWindow::reject);
}

void SettingsWindow::addAlertRow(const FormBand& band) {
  const QSignalBlocker quiet(m_alerts);
  const int row = m_alerts->rowCount();
  m_alerts->insertRow(row);
  const std::array<const std::string*, 3> cells{&band.code, &band.low, &band.high};
  for (int column = 0; column < 3; ++column) {
    m_alerts->setItem(row, column, new QTableWidgetItem(QString::fromStdString(*cells.at(column))));
  }
}

SettingsForm SettingsWindow::form() const {
  SettingsForm form;
  for (const SettingRow& row : settingRows()) {
    switch (row.kind) {
      case SettingKind::Code:
        textField(form, row) = textOf(m_codes.at(static_cast<std::size_t>(row.line - 1)));
        break;
      case SettingKind::Switch:
        form.*row.on = m_switches.at(&row)->isChecked();
        break;
      case SettingKind::Bands:
        form.bands = alertRows();
        break;
      case SettingKind::Holdings:
        form.holdings = m_holdings->holdings();
        break;
      default:
        textField(form, row) = textOf(m_textFields.at(&row));
    }
  }
  return form;
}

std::vector<FormBand> SettingsWindow::alertRows() const {
  std::vector<FormBand> bands;
  for (int row = 0; row < m_alerts->rowCount(); ++row) {
    FormBand band{cellText(m_alerts, row, 0), cellText(m_alerts, row, 1),
                  cellText(m_alerts, row, 2)};
    if (band != FormBand{}) bands.push_back(std::move(band));
  }
  return bands;
}

void SettingsWindow::setLookupDelay(int ms) {
  for (QTimer& timer : m_lookupTimers) timer.setInterval(ms);
  m_holdingsLookupTimer.setInterval(ms);
}

void SettingsWindow::checkFields() {
  const SettingsForm current = form();
  for (const SettingRow& row : settingRows()) {
    if (row.kind == SettingKind::Code) {
      const auto i = static_cast<std::size_t>(row.line - 1);
      // The name's label shows a problem; without one it keeps the name looked up.
      if (const auto problem = codeProblem(current.codes[i])) {
        showProblem(m_names[i], m_codes[i], problemWords(*problem));
      } else if (current.codes[i].empty()) {
        // An empty code is a line left empty on purpose: said beside the field, never looked up.
        showProblem(m_names[i], m_codes[i], emptyCodeWords());
      } else {
        m_codes[i]->setAccessibleDescription({});
      }
    } else if (const auto edit = m_textFields.find(&row); edit != m_textFields.end()) {
      showProblem(m_problems.at(&row), edit->second,
                  reasonWords(fieldProblem(row, textField(current, row))));
    }
  }
  showProblem(m_alertProblem, m_alerts, alertsProblem(current));
  const std::optional<std::string> holdings = holdingsProblem(current.holdings);
  m_holdings->showProblem(holdings ? formProblemWords(*holdings) : QString());
  m_ok->setEnabled(!formProblem(current));
}

QString SettingsWindow::alertsProblem(const SettingsForm& current) {
  for (const FormBand& band : current.bands) {
    if (const auto problem = bandProblem(band)) {
      return formProblemWords((band.code.empty() ? tr("An alert").toStdString() : band.code) +
                              ": " + *problem);
    }
  }
  // A code listed twice is the form's problem, not a row's.
  if (const auto problem = formProblem(current); problem && problem->starts_with("Alert")) {
    return formProblemWords(*problem);
  }
  return {};
}

void SettingsWindow::onCodeEdited(int line) {
  const auto i = static_cast<std::size_t>(line - 1);
  const std::string code = textOf(m_codes[i]);
  // A refused or empty code keeps what checkFields said beside it.
  if (code.empty() || codeProblem(code)) return;
  m_names[i]->clear();
  m_lookupTimers[i].start();
}

void SettingsWindow::accept() {
  const SettingsForm current = form();
  if (formProblem(current)) return;
  std::optional<bool> startAtLogin;
  if (m_startAtLogin != nullptr) startAtLogin = m_startAtLogin->isChecked();
  // Called from a button or a key: nothing thrown may reach the event loop.
  std::optional<std::string> problem;
  try {
    problem = m_saver(current, startAtLogin);
  } catch (const std::exception& error) {
    problem = error.what();
  } catch (...) {
    problem = "an unknown failure";
  }
  if (problem) {
    m_saveProblem->setText(tr("Not saved: %1").arg(QString::fromStdString(*problem)));
    return;
  }
  QDialog::accept();
}

}  // namespace twticker
