// The settings of set.ini, each declared once: one row (section, key, kind, default, limits,
// label, help) that the reader, the settings form's checks and writer and the settings window
// all walk. A new setting is a row here, its field in SettingsForm, and the code that uses it.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/profile.h"

// The row's texts are source texts of Qt's translation, in the settings window's context; the
// core has no Qt, so the marker only marks them for the translation tools (lupdate reads this
// table) and the window translates them where it draws them.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

namespace twticker {

inline constexpr const char* kSettingTextContext = "twticker::SettingsWindow";

// Longest code a field takes: the exchange's codes are four to six letters and digits.
inline constexpr std::size_t kMaxFormCodeBytes = 6;
// Rows of the alert table; more would not fit a dialog, and set.ini keeps any others untouched.
inline constexpr std::size_t kMaxFormBands = 20;

// One row of the alert table: CODE=LOW,HIGH as typed (low or high may be empty).
struct FormBand {
  std::string code;
  std::string low;
  std::string high;
  bool operator==(const FormBand&) const = default;
};

// Rows of the holdings table: one lot each; a code's lots are the rows with its code, in order.
inline constexpr std::size_t kMaxFormHoldingRows = 50;

// One row of the holdings table: CODE=SHARES@COST as typed, the shares in 張 or in shares.
struct FormHolding {
  std::string code;
  std::string shares;
  bool boardLots = true;  // shares counts 張 (1000 shares), else single shares (股)
  std::string cost;
  bool operator==(const FormHolding&) const = default;
};

// The settings as text fields, the way the window shows and edits them.
struct SettingsForm {
  std::array<std::string, 5> codes;   // [All] 1..5; empty: the line polls nothing
  std::string host;                   // [Server] Host
  bool colours = false;               // [Display] Colors
  bool errorBoxes = true;             // [Display] ErrorBoxes
  std::vector<FormBand> bands;        // [Alerts] CODE=LOW,HIGH, the valid ones, in file order
  std::string move;                   // [Alerts] Move; empty: none
  bool limitAlerts = false;           // [Alerts] Limit
  bool haltAlerts = false;            // [Alerts] Halt
  std::vector<FormHolding> holdings;  // [Holdings] CODE=SHARES@COST;..., the valid ones, by lot
  std::string feePercent;             // [Holdings] FeePercent and the other rates, as typed;
  std::string feeDiscount;            // their defaults when set.ini gives none (or a bad one)
  std::string minFee;
  std::string taxPercent;
  std::string etfTaxPercent;
  bool operator==(const SettingsForm&) const = default;
};

enum class SettingKind {
  Code,      // a stock code, 1 to maxBytes letters or digits; empty polls nothing; shown as typed
  Host,      // host or host:port; empty: none; shown as typed
  Percent,   // a percentage above 0 with at most maxWholeDigits before the point; empty: none;
             // shown only when it takes effect, removed from the file when emptied
  Switch,    // 1 on, 0 off, anything else its default
  Bands,     // the section's other keys, CODE=LOW,HIGH each
  Rate,      // a rate of the broker's ([Holdings] FeePercent...): its limits are the holdings
             // reader's; the default shown, an emptied field removed from the file
  Holdings,  // the section's other keys, CODE=SHARES@COST;... each
};

struct SettingRow {
  std::string_view section;
  std::string_view key;  // empty for Bands: every key that is no other row's
  SettingKind kind;
  std::string_view fallback;  // the form's value when the key is missing or refused
  // Limits: the longest value a field takes (Code), digits before the point (Percent).
  std::size_t maxBytes = 0;
  int maxWholeDigits = 0;
  // The section is only added to set.ini when the form asks for one of its settings; once added,
  // its switches are written out whatever their value, so the file shows them.
  bool sectionOnDemand = false;
  // A switch laid out beside the row before it, on the same line of the window.
  bool besidePrevious = false;
  // The field's label (or the check box's text) with its & key, and what a screen reader names
  // the field (null: its label); a code's texts take its line as %1.
  const char* label = nullptr;
  const char* name = nullptr;
  const char* help = nullptr;         // the field's tool tip: the key it sets and what it does
  const char* problemName = nullptr;  // how a problem names the field ("Host: ...")
  // The form's field: a text, a switch, or (Code) codes[line - 1].
  std::string SettingsForm::*text = nullptr;
  bool SettingsForm::*on = nullptr;
  int line = 0;
};

// Every setting, in the window's order (top to bottom) and the order the writer writes them.
std::span<const SettingRow> settingRows();

// The row whose form field is `text` (or `on`); the code rows by line (1..5).
const SettingRow& settingRow(std::string SettingsForm::*text);
const SettingRow& settingRow(bool SettingsForm::*on);
const SettingRow& codeRow(int line);
const SettingRow& bandsRow();
const SettingRow& holdingsRow();

// The row's text field of the form (Code, Host, Percent rows).
std::string& textField(SettingsForm& form, const SettingRow& row);
const std::string& textField(const SettingsForm& form, const SettingRow& row);

// The row's value as set.ini holds it: the row's default when the key is missing.
std::string readSettingValue(const Profile& profile, const SettingRow& row);
// A switch's state: 1 on, 0 off, anything else (or none) the row's default.
bool readSwitch(const Profile& profile, const SettingRow& row);

// Whether the form's field holds anything but the row's default.
bool asksFor(const SettingsForm& form, const SettingRow& row);

}  // namespace twticker
