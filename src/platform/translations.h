// The ticker's own texts in the user's language: one catalogue, chosen by the locale, loaded
// through a QTranslator. English is in the sources and is the fallback.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class QTranslator;

namespace twticker {

// The catalogues' base name: twticker_zh_TW.qm, twticker_en.qm.
inline constexpr const char* kTranslationBaseName = "twticker";

// Where a ticker at `executablePath` looks for its catalogues, in order: "translations" beside
// it (the build tree), then the installation's DATADIR/twticker/translations, found from the
// executable's folder as BINDIR.
QStringList translationFolders(const QString& executablePath);

// Loads into `translator` the one catalogue `locale` asks for (Traditional Chinese of any region
// takes zh_TW) from the first of `folders` that has it, else the English one; returns the file
// loaded, empty when none was found (the texts then stay as the sources have them, in English).
QString loadTranslation(QTranslator& translator, const QLocale& locale, const QStringList& folders);

}  // namespace twticker
