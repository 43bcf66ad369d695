// The settings window's form: read from a profile, checked field by field, written back.
#include "core/settings_form.h"

#include <algorithm>
#include <stdexcept>

#include "core/alert_settings.h"
#include "core/byte_text.h"
#include "core/holdings_form.h"
#include "core/profile_edit.h"
#include "core/quote_numbers.h"

namespace twticker {
namespace {

bool isCodeByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::optional<std::string> priceProblem(std::string_view text, std::string_view which) {
  if (text.empty() || parseDecimal(text, kMaxPriceWholeDigits)) return std::nullopt;
  return std::string(which) + " is no price (up to 7 digits, a point and 4 decimals)";
}

std::string bandValue(const FormBand& band) { return band.low + "," + band.high; }

const FormBand* bandFor(const std::vector<FormBand>& bands, const std::string& code) {
  const auto it = std::find_if(bands.begin(), bands.end(), [&](const FormBand& band) {
    return alertCodeKey(band.code) == alertCodeKey(code);
  });
  return it == bands.end() ? nullptr : &*it;
}

void applyBands(ProfileText& text, const SettingRow& row, const SettingsForm& before,
                const SettingsForm& after) {
  for (const FormBand& old : before.bands) {
    if (bandFor(after.bands, old.code) == nullptr) text.remove(row.section, old.code);
  }
  for (const FormBand& band : after.bands) {
    const FormBand* old = bandFor(before.bands, band.code);
    if (old == nullptr || bandValue(*old) != bandValue(band)) {
      text.set(row.section, band.code, bandValue(band));
    }
  }
}

// Writes the row's value where it differs; `sectionThere`: the section stood in the text read.
void applyRow(ProfileText& text, const SettingRow& row, const SettingsForm& before,
              const SettingsForm& after, bool sectionThere) {
  switch (row.kind) {
    case SettingKind::Bands:
      return applyBands(text, row, before, after);
    case SettingKind::Holdings:
      return applyHoldings(text, before.holdings, after.holdings);
    case SettingKind::Rate:
      // An emptied rate is the default again: its key goes.
      if (textField(after, row).empty()) {
        text.remove(row.section, row.key);
        return;
      }
      break;
    case SettingKind::Switch:
      if (after.*row.on != before.*row.on || (row.sectionOnDemand && !sectionThere)) {
        text.set(row.section, row.key, after.*row.on ? "1" : "0");
      }
      return;
    case SettingKind::Percent:
      // An emptied percentage is no setting at all: its key goes.
      if (textField(after, row).empty()) {
        if (!textField(before, row).empty()) text.remove(row.section, row.key);
        return;
      }
      break;
    default:
      break;
  }
  if (textField(after, row) != textField(before, row)) {
    text.set(row.section, row.key, textField(after, row));
  }
}

// Whether the form asks for any setting of the section.
bool asksForSection(const SettingsForm& form, std::string_view section) {
  const auto rows = settingRows();
  return std::any_of(rows.begin(), rows.end(), [&](const SettingRow& row) {
    return row.section == section && asksFor(form, row);
  });
}

void readBands(const Profile& profile, const AlertSettings& alerts, const SettingRow& row,
               SettingsForm& form) {
  for (const auto& [key, value] : profile.entries(row.section)) {
    if (!alerts.bands.contains(alertCodeKey(key)) || bandFor(form.bands, key) != nullptr) continue;
    const auto comma = value.find(',');
    form.bands.push_back({key, std::string(trimBlanks(std::string_view(value).substr(0, comma))),
                          std::string(trimBlanks(std::string_view(value).substr(comma + 1)))});
    if (form.bands.size() == kMaxFormBands) break;
  }
}

// The row's field as the file sets it: codes and the host as written (the window shows what is
// wrong with them), a percentage only when it takes effect.
void readRow(const Profile& profile, const AlertSettings& alerts, const SettingRow& row,
             SettingsForm& form) {
  switch (row.kind) {
    case SettingKind::Bands:
      return readBands(profile, alerts, row, form);
    case SettingKind::Holdings:
      form.holdings = formHoldings(readHoldings(profile).settings);
      return;
    case SettingKind::Switch:
      form.*row.on = readSwitch(profile, row);
      return;
    case SettingKind::Percent:
    case SettingKind::Rate: {
      std::string value = readSettingValue(profile, row);
      textField(form, row) = fieldProblem(row, value) ? std::string(row.fallback) : value;
      return;
    }
    default:
      textField(form, row) = readSettingValue(profile, row);
  }
}

}  // namespace

SettingsForm formFromProfile(const Profile& profile) {
  SettingsForm form;
  const AlertSettings alerts = readAlertSettings(profile).settings;
  for (const SettingRow& row : settingRows()) readRow(profile, alerts, row, form);
  return form;
}

std::optional<std::string> codeProblem(std::string_view code) {
  if (code.size() > kMaxFormCodeBytes || !std::all_of(code.begin(), code.end(), isCodeByte)) {
    return "a code is 1 to 6 letters or digits";
  }
  return std::nullopt;
}

std::optional<std::string> hostProblem(std::string_view host) {
  if (host.empty() || parseHostSetting(host)) return std::nullopt;
  return "a host is a name or address, maybe with :PORT (1-65535), without blanks or /";
}

std::optional<std::string> moveProblem(std::string_view move) {
  if (move.empty()) return std::nullopt;
  const auto percent = parseDecimal(move, kMaxMoveWholeDigits);
  if (percent && *percent > 0) return std::nullopt;
  return "the move is a percentage above 0 and below 1000";
}

std::optional<std::string> bandProblem(const FormBand& band) {
  if (band.code.empty()) return "the alert needs a code";
  if (auto problem = codeProblem(band.code)) return problem;
  if (auto problem = priceProblem(band.low, "the low")) return problem;
  if (auto problem = priceProblem(band.high, "the high")) return problem;
  if (band.low.empty() && band.high.empty()) return "give a low, a high or both";
  if (!band.low.empty() && !band.high.empty() &&
      *parseDecimal(band.low, kMaxPriceWholeDigits) >=
          *parseDecimal(band.high, kMaxPriceWholeDigits)) {
    return "the low must be below the high";
  }
  return std::nullopt;
}

std::optional<std::string> fieldProblem(const SettingRow& row, std::string_view value) {
  switch (row.kind) {
    case SettingKind::Code:
      return codeProblem(value);
    case SettingKind::Host:
      return hostProblem(value);
    case SettingKind::Percent:
      return moveProblem(value);
    case SettingKind::Rate:
      if (value.empty()) return std::nullopt;  // the default
      return readRate(row.key, value).value
                 ? std::nullopt
                 : std::optional<std::string>(std::string(row.key) + " " +
                                              readRate(row.key, value).refusal);
    default:
      return std::nullopt;
  }
}

namespace {

std::optional<std::string> bandsProblem(const SettingsForm& form) {
  if (form.bands.size() > kMaxFormBands) return "Alerts: at most 20 codes";
  for (const FormBand& band : form.bands) {
    if (auto problem = bandProblem(band)) return "Alert " + band.code + ": " + *problem;
    if (&band != bandFor(form.bands, band.code)) return "Alert " + band.code + ": listed twice";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> formProblem(const SettingsForm& form) {
  for (const SettingRow& row : settingRows()) {
    if (row.kind == SettingKind::Bands) {
      if (auto problem = bandsProblem(form)) return problem;
    } else if (row.kind == SettingKind::Holdings) {
      if (auto problem = holdingsProblem(form.holdings)) return problem;
    } else if (row.kind != SettingKind::Switch) {
      if (auto problem = fieldProblem(row, textField(form, row))) {
        return std::string(row.problemName) + ": " + *problem;
      }
    }
  }
  return std::nullopt;
}

std::string applyForm(std::string_view text, const SettingsForm& before,
                      const SettingsForm& after) {
  if (auto problem = formProblem(after)) throw std::invalid_argument(*problem);
  const Profile read = Profile::parse(text);
  ProfileText edited(text);
  for (const SettingRow& row : settingRows()) {
    const bool sectionThere = read.hasSection(row.section);
    if (row.sectionOnDemand && !sectionThere && !asksForSection(after, row.section)) continue;
    applyRow(edited, row, before, after, sectionThere);
  }
  return edited.text();
}

}  // namespace twticker
