// The [Alerts] section of set.ini: each entry checked, the malformed ones described and left out.
#include "core/alert_settings.h"

#include "core/byte_text.h"
#include "core/setting_rows.h"

namespace twticker {
namespace {

// The switches of the section and where each takes effect.
struct AlertSwitch {
  bool SettingsForm::*field;
  bool AlertSettings::*setting;
};
constexpr AlertSwitch kAlertSwitches[] = {
    {&SettingsForm::limitAlerts, &AlertSettings::limitAlerts},
    {&SettingsForm::haltAlerts, &AlertSettings::haltAlerts},
};
// DayGain is the portfolio's, beside the lines' alerts; a day beyond ±100 % is no threshold.
constexpr std::string_view kDayGainKey = "daygain";
constexpr int kMaxDayGainWholeDigits = 2;

bool isCodeByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::optional<PriceBand> parseBand(std::string_view value) {
  const auto comma = value.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view lowText = trimBlanks(value.substr(0, comma));
  const std::string_view highText = trimBlanks(value.substr(comma + 1));
  PriceBand band;
  if (!lowText.empty() && !(band.low = parseDecimal(lowText, kMaxPriceWholeDigits))) {
    return std::nullopt;
  }
  if (!highText.empty() && !(band.high = parseDecimal(highText, kMaxPriceWholeDigits))) {
    return std::nullopt;
  }
  if (!band.low && !band.high) return std::nullopt;
  // A band whose two sides overlap would hold every price beyond one side or the other.
  if (band.low && band.high && *band.low > *band.high) return std::nullopt;
  return band;
}

class Reader {
 public:
  explicit Reader(bool enabled) { m_read.settings.enabled = enabled; }

  void entry(const std::string& key, const std::string& value) {
    if (alertCodeKey(key) == kDayGainKey) return dayGain(key, value);
    if (const SettingRow* row = namedRow(key)) {
      if (row->kind == SettingKind::Percent) return move(*row, key, value);
      return onOff(*row, key, value);
    }
    if (!isAlertCode(key)) return m_messages.add(key, value, "is no stock code");
    if (m_read.settings.bands.size() >= kMaxAlertCodes) {
      return m_messages.add(key, value,
                            "is past the first " + std::to_string(kMaxAlertCodes) + " codes");
    }
    const std::optional<PriceBand> band = parseBand(value);
    if (!band)
      return m_messages.add(key, value,
                            "is not LOW,HIGH (two prices, LOW not above HIGH, one may be empty)");
    m_read.settings.bands.emplace(alertCodeKey(key), *band);
  }

  AlertSettingsRead finish() {
    m_read.messages = m_messages.take();
    return std::move(m_read);
  }

 private:
  // The section's row with this key (Move, Limit, Halt), none for a code's band.
  static const SettingRow* namedRow(const std::string& key) {
    for (const SettingRow& row : settingRows()) {
      if (row.section == bandsRow().section && !row.key.empty() &&
          lowerAscii(row.key) == alertCodeKey(key)) {
        return &row;
      }
    }
    return nullptr;
  }

  void move(const SettingRow& row, const std::string& key, const std::string& value) {
    const std::optional<Decimal> percent = parseDecimal(value, row.maxWholeDigits);
    if (!percent || *percent <= 0) {
      return m_messages.add(key, value, "is no percentage above 0 and below 1000");
    }
    m_read.settings.movePercent = percent;
  }

  // "-3": a loss of 3 %, "3" or "+3": a gain; never 0, which every flat day would reach.
  void dayGain(const std::string& key, const std::string& value) {
    std::string_view digits = value;
    const bool loss = digits.starts_with('-');
    if (loss || digits.starts_with('+')) digits.remove_prefix(1);
    const std::optional<Decimal> percent = parseDecimal(digits, kMaxDayGainWholeDigits);
    if (!percent || *percent <= 0) {
      return m_messages.add(key, value, "is no per cent above 0 and below 100, with - for a loss");
    }
    m_read.settings.dayGainPercent = loss ? -*percent : *percent;
  }

  // Each key comes once (Profile::entries gives its first occurrence).
  void onOff(const SettingRow& row, const std::string& key, const std::string& value) {
    if (value != "1" && value != "0")
      return m_messages.add(key, value, "is neither 1 (on) nor 0 (off)");
    for (const AlertSwitch& alertSwitch : kAlertSwitches) {
      if (alertSwitch.field == row.on) m_read.settings.*alertSwitch.setting = value == "1";
    }
  }

  AlertSettingsRead m_read;
  BadEntryMessages m_messages{"Alerts", kMaxAlertMessages};
};

}  // namespace

bool isAlertCode(std::string_view code) {
  if (code.empty() || code.size() > kMaxAlertCodeBytes) return false;
  for (const char c : code) {
    if (!isCodeByte(c)) return false;
  }
  return true;
}

std::string alertCodeKey(std::string_view code) { return lowerAscii(code); }

AlertSettingsRead readAlertSettings(const Profile& profile) {
  const std::string_view section = bandsRow().section;
  Reader reader(profile.hasSection(section));
  for (const auto& [key, value] : profile.entries(section)) reader.entry(key, value);
  return reader.finish();
}

}  // namespace twticker
