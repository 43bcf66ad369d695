// The settings window: the five codes with each stock's name looked up as it is typed, the quote
// host, the colours, the error boxes, the alerts and Start at login; OK only while every field is
// fine.
#pragma once

#include <QDialog>
#include <QList>
#include <QTimer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/settings_form.h"
#include "platform/http_client.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace twticker {

class HoldingsTable;
class HandlerGuard;

class SettingsWindow : public QDialog {
  Q_OBJECT
 public:
  // Saves the form (and the Start at login switch when offered); returns why it could not, the
  // settings in force then unchanged.
  using Saver = std::function<std::optional<std::string>(const SettingsForm& form,
                                                         std::optional<bool> startAtLogin)>;

  static constexpr int kDefaultLookupDelay = 400;  // ms of no typing before a name is looked up
  static constexpr int kLookupTimeOut = 5000;      // ms for each phase of a name's fetch

  // `startAtLogin`: the switch's state, none to leave it out.
  SettingsWindow(HandlerGuard& guard, const SettingsForm& form, std::optional<bool> startAtLogin,
                 Saver saver, QWidget* parent = nullptr);
  ~SettingsWindow() override;

  // The fields as they stand (alert rows left empty are no rows).
  SettingsForm form() const;

  void setLookupDelay(int ms);

  QLineEdit* codeField(int line) const { return m_codes.at(static_cast<std::size_t>(line - 1)); }
  QLabel* nameLabel(int line) const { return m_names.at(static_cast<std::size_t>(line - 1)); }
  QLineEdit* hostField() const { return m_host; }
  QLabel* hostProblem() const { return m_problems.at(&settingRow(&SettingsForm::host)); }
  QCheckBox* coloursBox() const { return switchBox(&SettingsForm::colours); }
  QCheckBox* errorBoxesBox() const { return switchBox(&SettingsForm::errorBoxes); }
  QTableWidget* alertTable() const { return m_alerts; }
  QLabel* alertProblem() const { return m_alertProblem; }
  QLineEdit* moveField() const { return m_textFields.at(&settingRow(&SettingsForm::move)); }
  QLabel* moveProblem() const { return m_problems.at(&settingRow(&SettingsForm::move)); }
  QCheckBox* limitBox() const { return switchBox(&SettingsForm::limitAlerts); }
  QCheckBox* haltBox() const { return switchBox(&SettingsForm::haltAlerts); }
  // The check box of a switch of the form.
  QCheckBox* switchBox(bool SettingsForm::*on) const { return m_switches.at(&settingRow(on)); }
  HoldingsTable* holdingsTable() const { return m_holdings; }
  // The field of a text row of the form (Host, Percent, Rate rows).
  QLineEdit* textFieldOf(std::string SettingsForm::*text) const {
    return m_textFields.at(&settingRow(text));
  }
  QCheckBox* startAtLoginBox() const { return m_startAtLogin; }  // null when not offered
  QPushButton* okButton() const { return m_ok; }
  QLabel* saveProblem() const { return m_saveProblem; }

 public slots:
  // Saves; stays open with the reason when saving fails.
  void accept() override;

 private:
  // Lays out the row's field from grid row `gridRow` on, which it moves past the field's rows.
  // `nextBeside`: the next row is laid out beside this one.
  void createRow(QGridLayout& grid, int& gridRow, const SettingRow& row, const SettingsForm& form,
                 bool nextBeside, QList<QWidget*>& order);
  void createCode(QGridLayout& grid, int gridRow, const SettingRow& row, const SettingsForm& form);
  QLineEdit* createTextField(QGridLayout& grid, int gridRow, const SettingRow& row,
                             const SettingsForm& form);
  void createAlerts(QGridLayout& grid, int gridRow, const SettingRow& row,
                    const SettingsForm& form);
  void createButtons(QGridLayout& grid, int gridRow);
  void addAlertRow(const FormBand& band);
  std::vector<FormBand> alertRows() const;
  static QString alertsProblem(const SettingsForm& current);
  void checkFields();
  void onCodeEdited(int line);
  void lookUpName(int line);
  QString lookUpNameOf(int line, const std::string& code, const ServerAddress& server);
  static QString lookUpNameWith(HttpClient& client, const std::string& code,
                                const ServerAddress& server);
  void createHoldings(QGridLayout& grid, int gridRow, const SettingRow& row,
                      const SettingsForm& form);
  void lookUpHoldingNames();

  HandlerGuard& m_guard;
  Saver m_saver;
  std::array<QLineEdit*, 5> m_codes{};
  std::array<QLabel*, 5> m_names{};
  std::array<QTimer, 5> m_lookupTimers;
  std::array<std::unique_ptr<HttpClient>, 5> m_lookupClients;
  QLineEdit* m_host = nullptr;  // the Host row's field, which the lookups ask
  // The fields of the other rows (Host, Percent) with their problems' labels, and the switches.
  std::map<const SettingRow*, QLineEdit*> m_textFields;
  std::map<const SettingRow*, QLabel*> m_problems;
  std::map<const SettingRow*, QCheckBox*> m_switches;
  HoldingsTable* m_holdings = nullptr;
  QTimer m_holdingsLookupTimer;  // the names of the holdings' codes, once typing stops
  std::unique_ptr<HttpClient> m_holdingsLookupClient;
  QTableWidget* m_alerts = nullptr;
  QLabel* m_alertProblem = nullptr;
  QCheckBox* m_startAtLogin = nullptr;
  QPushButton* m_addAlert = nullptr;
  QPushButton* m_removeAlert = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  QLabel* m_saveProblem = nullptr;
};

}  // namespace twticker
