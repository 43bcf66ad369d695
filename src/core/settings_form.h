// What the settings window shows of set.ini, each field checked, and the form written back into
// the file's text.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/profile.h"

namespace twticker {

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

// The settings as text fields, the way the window shows and edits them.
struct SettingsForm {
  std::array<std::string, 5> codes;  // [All] 1..5; empty: the line polls nothing
  std::string host;                  // [Server] Host
  bool colours = false;              // [Display] Colors
  bool errorBoxes = true;            // [Display] ErrorBoxes
  std::vector<FormBand> bands;       // [Alerts] CODE=LOW,HIGH, the valid ones, in file order
  std::string move;                  // [Alerts] Move; empty: none
  bool limitAlerts = false;          // [Alerts] Limit
  bool haltAlerts = false;           // [Alerts] Halt
  bool operator==(const SettingsForm&) const = default;
};

SettingsForm formFromProfile(const Profile& profile);

// Why a field is refused, or none when it is fine.
std::optional<std::string> codeProblem(std::string_view code);  // empty is fine
std::optional<std::string> hostProblem(std::string_view host);  // empty is fine
std::optional<std::string> moveProblem(std::string_view move);  // empty is fine
std::optional<std::string> bandProblem(const FormBand& band);
// The first problem of the whole form, named by its field; none when every field is fine.
std::optional<std::string> formProblem(const SettingsForm& form);

// `text` (the set.ini in use) with every value that differs between `before` (what the text
// held) and `after` (the form as saved) written, and nothing else changed. An [Alerts] section
// is only added when the form asks for an alert. Throws std::invalid_argument for a form with a
// problem.
std::string applyForm(std::string_view text, const SettingsForm& before, const SettingsForm& after);

}  // namespace twticker
