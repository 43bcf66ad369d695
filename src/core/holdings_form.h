// The holdings table of the settings form: read from [Holdings], each row checked, and written
// back into the file's text code by code.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/holdings.h"
#include "core/profile_edit.h"
#include "core/setting_rows.h"

namespace twticker {

// One row per lot of every holding read, shares in 張 where they are whole 張.
std::vector<FormHolding> formHoldings(const HoldingsSettings& settings);

// Why a row is refused, or none.
std::optional<std::string> holdingProblem(const FormHolding& row);
// The first problem of the table (a row, too many rows or lots), named by its code; or none.
std::optional<std::string> holdingsProblem(const std::vector<FormHolding>& rows);

// Writes each code whose lots differ between `before` and `after` (one line per code, its lots
// ";"-joined), removes the codes no row names any more, and leaves every other line as it is.
// The rows must be free of problems.
void applyHoldings(ProfileText& text, const std::vector<FormHolding>& before,
                   const std::vector<FormHolding>& after);

}  // namespace twticker
