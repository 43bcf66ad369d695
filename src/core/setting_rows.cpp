// The table of set.ini's settings.
#include "core/setting_rows.h"

#include <algorithm>
#include <stdexcept>

#include "core/alert_settings.h"

namespace twticker {
namespace {

constexpr SettingRow codeRowFor(std::string_view key, int line, const char* problemName) {
  return {
      .section = "All",
      .key = key,
      .kind = SettingKind::Code,
      .fallback = "",
      .maxBytes = kMaxFormCodeBytes,
      .label = QT_TRANSLATE_NOOP("twticker::SettingsWindow", "Code &%1"),
      .name = QT_TRANSLATE_NOOP("twticker::SettingsWindow", "Code %1"),
      .help = QT_TRANSLATE_NOOP("twticker::SettingsWindow",
                                "[All] 1 to 5: the code of a line's stock; empty polls nothing"),
      .problemName = problemName,
      .line = line};
}

constexpr SettingRow rateRow(std::string_view key, std::string_view fallback,
                             std::string SettingsForm::*text, const char* label, const char* help) {
  return {.section = kHoldingsSection,
          .key = key,
          .kind = SettingKind::Rate,
          .fallback = fallback,
          .sectionOnDemand = true,
          .label = label,
          .name = label,
          .help = help,
          .problemName = label,
          .text = text};
}

const SettingRow kRows[] = {
    codeRowFor("1", 1, "Code 1"),
    codeRowFor("2", 2, "Code 2"),
    codeRowFor("3", 3, "Code 3"),
    codeRowFor("4", 4, "Code 4"),
    codeRowFor("5", 5, "Code 5"),
    {.section = "Server",
     .key = "Host",
     .kind = SettingKind::Host,
     .fallback = "",
     .label = QT_TRANSLATE_NOOP("twticker::SettingsWindow", "Quote &host"),
     .name = QT_TRANSLATE_NOOP("twticker::SettingsWindow", "Quote host"),
     .help = QT_TRANSLATE_NOOP("twticker::SettingsWindow",
                               "[Server] Host: the quote server, a name or address with :PORT"),
     .problemName = "Host",
     .text = &SettingsForm::host},
    {.section = "Display",
     .key = "Colors",
     .kind = SettingKind::Switch,
     .fallback = "0",
     .label = QT_TRANSLATE_NOOP("twticker::SettingsWindow", "&Red up, green down"),
     .name = QT_TRANSLATE_NOOP("twticker::SettingsWindow", "Red up, green down"),
     .help = QT_TRANSLATE_NOOP("twticker::SettingsWindow",
                               "[Display] Colors: rising lines red, falling ones green"),
     .on = &SettingsForm::colours},
    {.section = "Display",
     .key = "ErrorBoxes",
     .kind = SettingKind::Switch,
     .fallback = "1",
     .besidePrevious = true,
     .label =
         QT_TRANSLATE_NOOP("twticker::SettingsWindow", "Show an &error box for each failed fetch"),
     .name =
         QT_TRANSLATE_NOOP("twticker::SettingsWindow", "Show an error box for each failed fetch"),
     .help = QT_TRANSLATE_NOOP("twticker::SettingsWindow",
                               "Off: a failed fetch is shown on its line and in its tooltip"),
     .on = &SettingsForm::errorBoxes},
    {.section = "Alerts",
     .key = "",
     .kind = SettingKind::Bands,
     .fallback = "",
     .sectionOnDemand = true,
     .label = QT_TRANSLATE_NOOP("twticker::SettingsWindow", "&Alerts"),
     .name = QT_TRANSLATE_NOOP("twticker::SettingsWindow", "Price alerts"),
     .help =
         QT_TRANSLATE_NOOP("twticker::SettingsWindow",
                           "[Alerts] CODE=LOW,HIGH: a notice at or below LOW, at or above HIGH"),
     .problemName = "Alerts"},
    {.section = "Alerts",
     .key = "Move",
     .kind = SettingKind::Percent,
     .fallback = "",
     .maxWholeDigits = kMaxMoveWholeDigits,
     .sectionOnDemand = true,
     .label = QT_TRANSLATE_NOOP("twticker::SettingsWindow", "&Move %"),
     .name = QT_TRANSLATE_NOOP("twticker::SettingsWindow", "Move, percent"),
     .help = QT_TRANSLATE_NOOP("twticker::SettingsWindow",
                               "[Alerts] Move: a notice when a line moves this many percent"),
     .problemName = "Move",
     .text = &SettingsForm::move},
    {.section = "Alerts",
     .key = "Limit",
     .kind = SettingKind::Switch,
     .fallback = "0",
     .sectionOnDemand = true,
     .label = QT_TRANSLATE_NOOP("twticker::SettingsWindow", "漲停 / 跌停 alerts (Limit)"),
     .help = QT_TRANSLATE_NOOP("twticker::SettingsWindow",
                               "[Alerts] Limit: a notice when a line reaches or leaves its limit"),
     .on = &SettingsForm::limitAlerts},
    {.section = "Alerts",
     .key = "Halt",
     .kind = SettingKind::Switch,
     .fallback = "0",
     .sectionOnDemand = true,
     .label = QT_TRANSLATE_NOOP("twticker::SettingsWindow", "暫停 alerts (Halt)"),
     .help = QT_TRANSLATE_NOOP("twticker::SettingsWindow",
                               "[Alerts] Halt: a notice when a line is halted or trades again"),
     .on = &SettingsForm::haltAlerts},
    {.section = kHoldingsSection,
     .key = "",
     .kind = SettingKind::Holdings,
     .fallback = "",
     .sectionOnDemand = true,
     .label = QT_TRANSLATE_NOOP("twticker::SettingsWindow", "H&oldings"),
     .name = QT_TRANSLATE_NOOP("twticker::SettingsWindow", "Holdings"),
     .help = QT_TRANSLATE_NOOP("twticker::SettingsWindow",
                               "[Holdings] CODE=SHARES@COST: the shares held (in 張 or 股) and "
                               "the price paid; several rows of a code are its lots"),
     .problemName = "Holdings"},
    rateRow(kFeePercentKey, "0.1425", &SettingsForm::feePercent,
            QT_TRANSLATE_NOOP("twticker::SettingsWindow", "Fee %"),
            QT_TRANSLATE_NOOP("twticker::SettingsWindow",
                              "[Holdings] FeePercent: the broker's fee, per cent of a trade")),
    rateRow(kFeeDiscountKey, "1", &SettingsForm::feeDiscount,
            QT_TRANSLATE_NOOP("twticker::SettingsWindow", "Fee discount"),
            QT_TRANSLATE_NOOP("twticker::SettingsWindow",
                              "[Holdings] FeeDiscount: the fee's factor, 0.6 for 6折")),
    rateRow(kMinFeeKey, "20", &SettingsForm::minFee,
            QT_TRANSLATE_NOOP("twticker::SettingsWindow", "Least fee NT$"),
            QT_TRANSLATE_NOOP("twticker::SettingsWindow",
                              "[Holdings] MinFee: the least fee of a trade, in whole NT$")),
    rateRow(kTaxPercentKey, "0.3", &SettingsForm::taxPercent,
            QT_TRANSLATE_NOOP("twticker::SettingsWindow", "Tax %"),
            QT_TRANSLATE_NOOP("twticker::SettingsWindow",
                              "[Holdings] TaxPercent: the transaction tax on a sale of a stock")),
    rateRow(kEtfTaxPercentKey, "0.1", &SettingsForm::etfTaxPercent,
            QT_TRANSLATE_NOOP("twticker::SettingsWindow", "ETF tax %"),
            QT_TRANSLATE_NOOP("twticker::SettingsWindow",
                              "[Holdings] EtfTaxPercent: the tax on a sale of an ETF (00...)")),
};

template <typename Match>
const SettingRow& findRow(Match match) {
  const auto* row = std::find_if(std::begin(kRows), std::end(kRows), match);
  if (row == std::end(kRows)) throw std::logic_error("no such setting");
  return *row;
}

}  // namespace

std::span<const SettingRow> settingRows() { return kRows; }

const SettingRow& settingRow(std::string SettingsForm::*text) {
  return findRow([text](const SettingRow& row) { return row.text == text; });
}

const SettingRow& settingRow(bool SettingsForm::*on) {
  return findRow([on](const SettingRow& row) { return row.on == on; });
}

const SettingRow& codeRow(int line) {
  return findRow(
      [line](const SettingRow& row) { return row.kind == SettingKind::Code && row.line == line; });
}

const SettingRow& bandsRow() {
  return findRow([](const SettingRow& row) { return row.kind == SettingKind::Bands; });
}

const SettingRow& holdingsRow() {
  return findRow([](const SettingRow& row) { return row.kind == SettingKind::Holdings; });
}

std::string& textField(SettingsForm& form, const SettingRow& row) {
  if (row.kind == SettingKind::Code) return form.codes.at(static_cast<std::size_t>(row.line - 1));
  if (row.text == nullptr) throw std::logic_error("setting without a text field");
  return form.*row.text;
}

const std::string& textField(const SettingsForm& form, const SettingRow& row) {
  return textField(const_cast<SettingsForm&>(form), row);
}

std::string readSettingValue(const Profile& profile, const SettingRow& row) {
  return profile.readString(row.section, row.key, row.fallback);
}

bool readSwitch(const Profile& profile, const SettingRow& row) {
  const std::string value = readSettingValue(profile, row);
  if (value == "1" || value == "0") return value == "1";
  return row.fallback == "1";
}

bool asksFor(const SettingsForm& form, const SettingRow& row) {
  switch (row.kind) {
    case SettingKind::Switch:
      return (form.*row.on ? "1" : "0") != row.fallback;
    case SettingKind::Bands:
      return !form.bands.empty();
    case SettingKind::Holdings:
      return !form.holdings.empty();
    case SettingKind::Rate:
      return !textField(form, row).empty() && textField(form, row) != row.fallback;
    default:
      return textField(form, row) != row.fallback;
  }
}

}  // namespace twticker
