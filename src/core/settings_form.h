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
#include "core/setting_rows.h"

namespace twticker {

SettingsForm formFromProfile(const Profile& profile);

// Why a field is refused, or none when it is fine.
std::optional<std::string> codeProblem(std::string_view code);  // empty is fine
std::optional<std::string> hostProblem(std::string_view host);  // empty is fine
std::optional<std::string> moveProblem(std::string_view move);  // empty is fine
std::optional<std::string> bandProblem(const FormBand& band);
// Why the row's text field is refused (Code, Host and Percent rows), or none.
std::optional<std::string> fieldProblem(const SettingRow& row, std::string_view value);
// The first problem of the whole form, named by its field; none when every field is fine.
std::optional<std::string> formProblem(const SettingsForm& form);

// `text` (the set.ini in use) with every value that differs between `before` (what the text
// held) and `after` (the form as saved) written, and nothing else changed. An [Alerts] section
// is only added when the form asks for an alert. Throws std::invalid_argument for a form with a
// problem.
std::string applyForm(std::string_view text, const SettingsForm& before, const SettingsForm& after);

}  // namespace twticker
