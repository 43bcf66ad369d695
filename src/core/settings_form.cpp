// The settings window's form: read from a profile, checked field by field, written back.
#include "core/settings_form.h"

#include <algorithm>
#include <stdexcept>

#include "core/alert_settings.h"
#include "core/byte_text.h"
#include "core/profile_edit.h"
#include "core/quote_numbers.h"

namespace twticker {
namespace {

constexpr std::string_view kCodeKeys[] = {"1", "2", "3", "4", "5"};

bool isCodeByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::optional<std::string> priceProblem(std::string_view text, std::string_view which) {
  if (text.empty() || parseDecimal(text, kMaxPriceWholeDigits)) return std::nullopt;
  return std::string(which) + " is no price (up to 7 digits, a point and 4 decimals)";
}

std::string bandValue(const FormBand& band) { return band.low + "," + band.high; }

bool asksForAlerts(const SettingsForm& form) {
  return !form.bands.empty() || !form.move.empty() || form.limitAlerts || form.haltAlerts;
}

const FormBand* bandFor(const std::vector<FormBand>& bands, const std::string& code) {
  const auto it = std::find_if(bands.begin(), bands.end(), [&](const FormBand& band) {
    return alertCodeKey(band.code) == alertCodeKey(code);
  });
  return it == bands.end() ? nullptr : &*it;
}

void applyAlerts(ProfileText& text, const SettingsForm& before, const SettingsForm& after,
                 bool sectionThere) {
  if (!sectionThere && !asksForAlerts(after)) return;
  for (const FormBand& old : before.bands) {
    if (bandFor(after.bands, old.code) == nullptr) text.remove("Alerts", old.code);
  }
  for (const FormBand& band : after.bands) {
    const FormBand* old = bandFor(before.bands, band.code);
    if (old == nullptr || bandValue(*old) != bandValue(band)) {
      text.set("Alerts", band.code, bandValue(band));
    }
  }
  if (after.move.empty() && !before.move.empty()) text.remove("Alerts", "Move");
  if (!after.move.empty() && after.move != before.move) text.set("Alerts", "Move", after.move);
  if (after.limitAlerts != before.limitAlerts || !sectionThere) {
    text.set("Alerts", "Limit", after.limitAlerts ? "1" : "0");
  }
  if (after.haltAlerts != before.haltAlerts || !sectionThere) {
    text.set("Alerts", "Halt", after.haltAlerts ? "1" : "0");
  }
}

}  // namespace

SettingsForm formFromProfile(const Profile& profile) {
  SettingsForm form;
  const TickerSettings ticker = readSettings(profile);
  form.codes = ticker.codes;
  form.host = profile.readString("Server", "Host", "");
  form.colours = ticker.colours;
  form.errorBoxes = ticker.errorBoxes;
  const AlertSettings alerts = readAlertSettings(profile).settings;
  for (const auto& [key, value] : profile.entries("Alerts")) {
    if (!alerts.bands.contains(alertCodeKey(key)) || bandFor(form.bands, key) != nullptr) continue;
    const auto comma = value.find(',');
    form.bands.push_back({key, std::string(trimBlanks(std::string_view(value).substr(0, comma))),
                          std::string(trimBlanks(std::string_view(value).substr(comma + 1)))});
    if (form.bands.size() == kMaxFormBands) break;
  }
  if (alerts.movePercent) form.move = profile.readString("Alerts", "Move", "");
  form.limitAlerts = alerts.limitAlerts;
  form.haltAlerts = alerts.haltAlerts;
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

std::optional<std::string> formProblem(const SettingsForm& form) {
  for (std::size_t i = 0; i < form.codes.size(); ++i) {
    if (auto problem = codeProblem(form.codes[i]))
      return "Code " + std::to_string(i + 1) + ": " + *problem;
  }
  if (auto problem = hostProblem(form.host)) return "Host: " + *problem;
  if (form.bands.size() > kMaxFormBands) return "Alerts: at most 20 codes";
  for (const FormBand& band : form.bands) {
    if (auto problem = bandProblem(band)) return "Alert " + band.code + ": " + *problem;
    if (&band != bandFor(form.bands, band.code)) return "Alert " + band.code + ": listed twice";
  }
  if (auto problem = moveProblem(form.move)) return "Move: " + *problem;
  return std::nullopt;
}

std::string applyForm(std::string_view text, const SettingsForm& before,
                      const SettingsForm& after) {
  if (auto problem = formProblem(after)) throw std::invalid_argument(*problem);
  ProfileText edited(text);
  for (std::size_t i = 0; i < after.codes.size(); ++i) {
    if (after.codes[i] != before.codes[i]) edited.set("All", kCodeKeys[i], after.codes[i]);
  }
  if (after.host != before.host) edited.set("Server", "Host", after.host);
  if (after.colours != before.colours) edited.set("Display", "Colors", after.colours ? "1" : "0");
  if (after.errorBoxes != before.errorBoxes) {
    edited.set("Display", "ErrorBoxes", after.errorBoxes ? "1" : "0");
  }
  applyAlerts(edited, before, after, Profile::parse(text).hasSection("Alerts"));
  return edited.text();
}

}  // namespace twticker
