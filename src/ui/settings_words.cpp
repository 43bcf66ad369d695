// The settings form's reasons in the user's language.
#include "ui/settings_words.h"

#include <QCoreApplication>
#include <string_view>

namespace twticker {
namespace {

constexpr const char* kContext = "SettingsForm";

// Every reason the form's checks give (core/settings_form.cpp), so that the catalogue has them;
// a reason missing here is shown as the checks say it.
[[maybe_unused]] constexpr const char* kReasons[] = {
    QT_TRANSLATE_NOOP("SettingsForm", "a code is 1 to 6 letters or digits"),
    QT_TRANSLATE_NOOP("SettingsForm",
                      "a host is a name or address, maybe with :PORT (1-65535), without blanks "
                      "or /"),
    QT_TRANSLATE_NOOP("SettingsForm", "the move is a percentage above 0 and below 1000"),
    QT_TRANSLATE_NOOP("SettingsForm", "the alert needs a code"),
    QT_TRANSLATE_NOOP("SettingsForm",
                      "the low is no price (up to 7 digits, a point and 4 decimals)"),
    QT_TRANSLATE_NOOP("SettingsForm",
                      "the high is no price (up to 7 digits, a point and 4 decimals)"),
    QT_TRANSLATE_NOOP("SettingsForm", "give a low, a high or both"),
    QT_TRANSLATE_NOOP("SettingsForm", "the low must be below the high"),
    QT_TRANSLATE_NOOP("SettingsForm", "listed twice"),
    QT_TRANSLATE_NOOP("SettingsForm", "at most 20 codes"),
};

QString translated(const char* source) { return QCoreApplication::translate(kContext, source); }

// "Code 3", "Alert 2330", "Alerts", "Host", "Move" in the user's words.
QString fieldWords(std::string_view field) {
  const auto numbered = [&](std::string_view prefix, const char* source) -> QString {
    return translated(source).arg(QString::fromUtf8(field.substr(prefix.size())));
  };
  if (field.starts_with("Code "))
    return numbered("Code ", QT_TRANSLATE_NOOP("SettingsForm", "Code %1"));
  if (field.starts_with("Alert "))
    return numbered("Alert ", QT_TRANSLATE_NOOP("SettingsForm", "Alert %1"));
  if (field == "Alerts") return translated(QT_TRANSLATE_NOOP("SettingsForm", "Alerts"));
  if (field == "Host") return translated(QT_TRANSLATE_NOOP("SettingsForm", "Host"));
  if (field == "Move") return translated(QT_TRANSLATE_NOOP("SettingsForm", "Move"));
  return QString::fromUtf8(field);
}

}  // namespace

QString problemWords(const std::string& problem) { return translated(problem.c_str()); }

QString formProblemWords(const std::string& problem) {
  const std::size_t colon = problem.find(": ");
  if (colon == std::string::npos) return problemWords(problem);
  return translated(QT_TRANSLATE_NOOP("SettingsForm", "%1: %2"))
      .arg(fieldWords(std::string_view(problem).substr(0, colon)),
           problemWords(problem.substr(colon + 2)));
}

QString emptyCodeWords() {
  return translated(QT_TRANSLATE_NOOP("SettingsForm", "(empty: no stock on this line)"));
}

}  // namespace twticker
