// Every settings file of the profile fuzz corpus read as the ticker, the alerts and the settings
// window read it, compared with the readings checked in beside the tests (settings_corpus.txt):
// a change to how set.ini is read shows here as a changed reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/alert_settings.h"
#include "core/profile.h"
#include "core/settings_form.h"
#include "test_files.h"

namespace twticker {
namespace {

const std::filesystem::path kCorpus =
    std::filesystem::path(TWTICKER_SOURCE_DIR) / "fuzz/corpus/profile";

std::string quotedBytes(std::string_view bytes) { return "\"" + test::printable(bytes) + "\""; }

std::string decimalOrNone(const std::optional<Decimal>& value) {
  return value ? std::to_string(*value) : std::string("none");
}

void writeTicker(std::ostream& out, const TickerSettings& settings) {
  out << "ticker codes:";
  for (const std::string& code : settings.codes) out << ' ' << quotedBytes(code);
  out << "\nticker server: ";
  if (settings.server) {
    out << quotedBytes(settings.server->host) << ':' << settings.server->port;
  } else {
    out << "none";
  }
  out << "\nticker colours: " << settings.colours << '\n';
}

void writeAlerts(std::ostream& out, const AlertSettingsRead& read) {
  const AlertSettings& alerts = read.settings;
  out << "alerts enabled: " << alerts.enabled << "\nalerts bands:";
  for (const auto& [code, band] : alerts.bands) {
    out << ' ' << quotedBytes(code) << '=' << decimalOrNone(band.low) << ','
        << decimalOrNone(band.high);
  }
  out << "\nalerts move: " << decimalOrNone(alerts.movePercent)
      << "\nalerts limit: " << alerts.limitAlerts << "\nalerts halt: " << alerts.haltAlerts << '\n';
  for (const std::string& message : read.messages) {
    out << "alerts message: " << test::printable(message) << '\n';
  }
}

void writeForm(std::ostream& out, const SettingsForm& form) {
  out << "form codes:";
  for (const std::string& code : form.codes) out << ' ' << quotedBytes(code);
  out << "\nform host: " << quotedBytes(form.host) << "\nform colours: " << form.colours
      << "\nform bands:";
  for (const FormBand& band : form.bands) {
    out << ' ' << quotedBytes(band.code) << '=' << quotedBytes(band.low) << ','
        << quotedBytes(band.high);
  }
  out << "\nform move: " << quotedBytes(form.move) << "\nform limit: " << form.limitAlerts
      << "\nform halt: " << form.haltAlerts << '\n';
}

// A form that changes every field of `shown`, so that each key is written once.
SettingsForm everyFieldChanged(const SettingsForm& shown) {
  SettingsForm changed;
  changed.codes = {"1101", "1102", "1216", "1301", "1303"};
  changed.host = shown.host == "quote.example.com" ? "127.0.0.1:8190" : "quote.example.com";
  changed.colours = !shown.colours;
  changed.bands = {{"2002", "20", ""}};
  changed.move = shown.move == "4" ? "5" : "4";
  changed.limitAlerts = !shown.limitAlerts;
  changed.haltAlerts = !shown.haltAlerts;
  return changed;
}

// What the three readers make of one file, one fact a line, and the file as the settings window
// writes it back with every field emptied and with every field changed.

std::string readingOf(const std::string& name, const std::string& text) {
  const Profile profile = Profile::parse(text);
  std::ostringstream out;
  out << "== " << name << '\n';
  writeTicker(out, readSettings(profile));
  writeAlerts(out, readAlertSettings(profile));
  const SettingsForm shown = formFromProfile(profile);
  writeForm(out, shown);
  out << "written emptied: " << test::printable(applyForm(text, shown, SettingsForm{})) << '\n';
  out << "written changed: " << test::printable(applyForm(text, shown, everyFieldChanged(shown)))
      << '\n';
  return out.str();
}

std::vector<std::filesystem::path> corpusFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(SettingsCorpus, EveryFileReadsAsBefore) {
  const std::vector<std::filesystem::path> files = corpusFiles();
  ASSERT_FALSE(files.empty()) << kCorpus;
  std::string readings;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    readings += readingOf(file.filename().string(), text);
  }
  EXPECT_EQ(readings, test::readFixture("settings_corpus.txt"));
}

}  // namespace
}  // namespace twticker
