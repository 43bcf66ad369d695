// The settings window: its fields, their checks, the names looked up as codes are typed, and OK.
#include "ui/settings_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <exception>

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

QLineEdit* field(const QString& name, const std::string& text, QWidget* parent) {
  auto* edit = new QLineEdit(QString::fromStdString(text), parent);
  edit->setAccessibleName(name);
  return edit;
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

SettingsWindow::SettingsWindow(Session& session, const SettingsForm& form,
                               std::optional<bool> startAtLogin, Saver saver, QWidget* parent)
    : QDialog(parent), m_session(session), m_saver(std::move(saver)) {
  setObjectName(QStringLiteral("settingsWindow"));
  setWindowTitle(tr("Settings"));
  auto* grid = new QGridLayout(this);
  createCodes(*grid, form);
  createServer(*grid, form);
  createAlerts(*grid, form, startAtLogin);
  createButtons(*grid);
  // Tab order follows the form, top to bottom.
  QList<QWidget*> order(m_codes.begin(), m_codes.end());
  order << m_host << m_colours << m_errorBoxes << m_alerts << m_addAlert << m_removeAlert << m_move
        << m_limit << m_halt;
  if (m_startAtLogin != nullptr) order << m_startAtLogin;
  order << m_ok << m_cancel;
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  checkFields();
  // The names come once the window is up: a fetch waits in the event loop, never in here.
  for (QTimer& timer : m_lookupTimers) timer.start();
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::createCodes(QGridLayout& grid, const SettingsForm& form) {
  for (int line = 1; line <= 5; ++line) {
    const auto i = static_cast<std::size_t>(line - 1);
    const QString name = tr("Code %1").arg(line);
    m_codes[i] = field(name, form.codes[i], this);
    m_codes[i]->setObjectName(QStringLiteral("code%1").arg(line));
    m_codes[i]->setMaxLength(static_cast<int>(kMaxFormCodeBytes) + 4);
    m_names[i] = plainLabel({}, this);
    m_names[i]->setObjectName(QStringLiteral("name%1").arg(line));
    // Read out as what it shows; its accessible description tells which line it belongs to.
    m_names[i]->setAccessibleDescription(tr("Name %1").arg(line));
    m_names[i]->setMinimumWidth(kReasonWidth);
    QLabel* label = plainLabel(tr("Code &%1").arg(line), this);
    label->setBuddy(m_codes[i]);
    grid.addWidget(label, line - 1, 0);
    grid.addWidget(m_codes[i], line - 1, 1);
    grid.addWidget(m_names[i], line - 1, 2);
    m_lookupTimers[i].setSingleShot(true);
    m_lookupTimers[i].setInterval(kDefaultLookupDelay);
    connect(&m_lookupTimers[i], &QTimer::timeout, this, [this, line] { lookUpName(line); });
    connect(m_codes[i], &QLineEdit::textChanged, this, &SettingsWindow::checkFields);
    connect(m_codes[i], &QLineEdit::textEdited, this, [this, line] { onCodeEdited(line); });
    m_lookupClients[i] = std::make_unique<HttpClient>(m_session);
    m_lookupClients[i]->setTimeOut(kLookupTimeOut);
  }
}

void SettingsWindow::createServer(QGridLayout& grid, const SettingsForm& form) {
  m_host = field(tr("Quote host"), form.host, this);
  m_host->setObjectName(QStringLiteral("host"));
  m_hostProblem = plainLabel({}, this);
  QLabel* label = plainLabel(tr("Quote &host"), this);
  label->setBuddy(m_host);
  grid.addWidget(label, 5, 0);
  grid.addWidget(m_host, 5, 1);
  grid.addWidget(m_hostProblem, 5, 2);
  m_colours = new QCheckBox(tr("&Red up, green down"), this);
  m_colours->setChecked(form.colours);
  m_colours->setAccessibleName(tr("Red up, green down"));
  grid.addWidget(m_colours, 6, 1);
  m_errorBoxes = new QCheckBox(tr("Show an &error box for each failed fetch"), this);
  m_errorBoxes->setChecked(form.errorBoxes);
  m_errorBoxes->setAccessibleName(tr("Show an error box for each failed fetch"));
  m_errorBoxes->setToolTip(tr("Off: a failed fetch is shown on its line and in its tooltip"));
  grid.addWidget(m_errorBoxes, 6, 2);
  connect(m_host, &QLineEdit::textChanged, this, [this] {
    checkFields();
    for (int line = 1; line <= 5; ++line) onCodeEdited(line);
  });
}

void SettingsWindow::createAlerts(QGridLayout& grid, const SettingsForm& form,
                                  std::optional<bool> startAtLogin) {
  m_alerts = new QTableWidget(0, 3, this);
  m_alerts->setObjectName(QStringLiteral("alerts"));
  m_alerts->setAccessibleName(tr("Price alerts"));
  m_alerts->setHorizontalHeaderLabels({tr("Code"), tr("Low"), tr("High")});
  m_alerts->verticalHeader()->hide();
  // Tab leaves the table for the next field; the arrow keys move between its cells.
  m_alerts->setTabKeyNavigation(false);
  m_alerts->setMinimumHeight(alertTableHeight(*m_alerts, kShownAlertRows));
  for (const FormBand& band : form.bands) addAlertRow(band);
  QLabel* label = plainLabel(tr("&Alerts"), this);
  label->setBuddy(m_alerts);
  m_alertProblem = plainLabel({}, this);
  m_addAlert = new QPushButton(tr("Add alert"), this);
  m_removeAlert = new QPushButton(tr("Remove alert"), this);
  m_move = field(tr("Move, percent"), form.move, this);
  m_moveProblem = plainLabel({}, this);
  QLabel* moveLabel = plainLabel(tr("&Move %"), this);
  moveLabel->setBuddy(m_move);
  m_limit = new QCheckBox(tr("漲停 / 跌停 alerts (Limit)"), this);
  m_limit->setChecked(form.limitAlerts);
  m_halt = new QCheckBox(tr("暫停 alerts (Halt)"), this);
  m_halt->setChecked(form.haltAlerts);
  grid.addWidget(label, 7, 0, Qt::AlignTop);
  grid.addWidget(m_alerts, 7, 1, 1, 2);
  grid.addWidget(m_addAlert, 8, 1);
  grid.addWidget(m_removeAlert, 8, 2, Qt::AlignLeft);
  grid.addWidget(m_alertProblem, 9, 1, 1, 2);
  grid.addWidget(moveLabel, 10, 0);
  grid.addWidget(m_move, 10, 1);
  grid.addWidget(m_moveProblem, 10, 2);
  grid.addWidget(m_limit, 11, 1, 1, 2);
  grid.addWidget(m_halt, 12, 1, 1, 2);
  if (startAtLogin) {
    m_startAtLogin = new QCheckBox(tr("&Start at login"), this);
    m_startAtLogin->setChecked(*startAtLogin);
    grid.addWidget(m_startAtLogin, 13, 1, 1, 2);
  }
  connect(m_alerts, &QTableWidget::itemChanged, this, &SettingsWindow::checkFields);
  connect(m_move, &QLineEdit::textChanged, this, &SettingsWindow::checkFields);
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

void SettingsWindow::createButtons(QGridLayout& grid) {
  m_saveProblem = plainLabel({}, this);
  m_saveProblem->setObjectName(QStringLiteral("saveProblem"));
  m_saveProblem->setAccessibleDescription(tr("Save problem"));
  m_saveProblem->setWordWrap(true);
  m_ok = new QPushButton(tr("OK"), this);
  m_cancel = new QPushButton(tr("Cancel"), this);
  // Enter anywhere in the form saves; Esc cancels (QDialog's own).
  m_ok->setDefault(true);
  m_cancel->setAutoDefault(false);
  grid.addWidget(m_saveProblem, 14, 0, 1, 3);
  grid.addWidget(m_ok, 15, 1);
  grid.addWidget(m_cancel, 15, 2, Qt::AlignLeft);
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
  for (std::size_t i = 0; i < m_codes.size(); ++i) form.codes[i] = textOf(m_codes[i]);
  form.host = textOf(m_host);
  form.colours = m_colours->isChecked();
  form.errorBoxes = m_errorBoxes->isChecked();
  for (int row = 0; row < m_alerts->rowCount(); ++row) {
    FormBand band{cellText(m_alerts, row, 0), cellText(m_alerts, row, 1),
                  cellText(m_alerts, row, 2)};
    if (band != FormBand{}) form.bands.push_back(std::move(band));
  }
  form.move = textOf(m_move);
  form.limitAlerts = m_limit->isChecked();
  form.haltAlerts = m_halt->isChecked();
  return form;
}

void SettingsWindow::setLookupDelay(int ms) {
  for (QTimer& timer : m_lookupTimers) timer.setInterval(ms);
}

void SettingsWindow::checkFields() {
  const SettingsForm current = form();
  for (std::size_t i = 0; i < m_codes.size(); ++i) {
    if (const auto problem = codeProblem(current.codes[i])) {
      showProblem(m_names[i], m_codes[i], problemWords(*problem));
    } else if (current.codes[i].empty()) {
      // An empty code is a line left empty on purpose: said beside the field, never looked up.
      showProblem(m_names[i], m_codes[i], emptyCodeWords());
    } else {
      m_codes[i]->setAccessibleDescription({});
    }
  }
  showProblem(m_hostProblem, m_host, reasonWords(twticker::hostProblem(current.host)));
  showProblem(m_moveProblem, m_move, reasonWords(twticker::moveProblem(current.move)));
  QString alertProblem;
  for (const FormBand& band : current.bands) {
    if (const auto problem = bandProblem(band)) {
      alertProblem = formProblemWords(
          (band.code.empty() ? tr("An alert").toStdString() : band.code) + ": " + *problem);
      break;
    }
  }
  // A code listed twice is the form's problem, not a row's.
  if (const auto problem = formProblem(current);
      alertProblem.isEmpty() && problem && problem->starts_with("Alert")) {
    alertProblem = formProblemWords(*problem);
  }
  showProblem(m_alertProblem, m_alerts, alertProblem);
  m_ok->setEnabled(!formProblem(current));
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
