// The ticker's own texts in the user's language: the catalogue chosen and loaded.
#include "platform/translations.h"

#include <QDir>
#include <QFileInfo>
#include <QTranslator>

namespace twticker {
namespace {

// The languages to try, best first, as catalogue suffixes ("zh_TW", "en").
QStringList wantedLanguages(const QLocale& locale) {
  QStringList wanted;
  for (QString language : locale.uiLanguages()) {
    language.replace(u'-', u'_');
    // Hong Kong's and Macau's Traditional Chinese read the Taiwan catalogue better than English.
    if (language.startsWith(QLatin1String("zh_Hant")) || language == QLatin1String("zh_HK") ||
        language == QLatin1String("zh_MO")) {
      language = QStringLiteral("zh_TW");
    }
    if (!wanted.contains(language)) wanted << language;
  }
  if (locale.script() == QLocale::TraditionalChineseScript &&
      !wanted.contains(QStringLiteral("zh_TW"))) {
    wanted.prepend(QStringLiteral("zh_TW"));
  }
  wanted.removeAll(QStringLiteral("C"));
  wanted << QStringLiteral("en");
  return wanted;
}

}  // namespace

QStringList translationFolders(const QString& executablePath) {
  const QDir beside = QFileInfo(executablePath).absoluteDir();
  return {beside.filePath(QStringLiteral("translations")),
          QDir::cleanPath(beside.filePath(QStringLiteral(TWTICKER_TRANSLATIONS_FROM_BINDIR)))};
}

QString loadTranslation(QTranslator& translator, const QLocale& locale,
                        const QStringList& folders) {
  for (const QString& language : wantedLanguages(locale)) {
    const QString file =
        QString::fromLatin1(kTranslationBaseName) + u'_' + language + QStringLiteral(".qm");
    for (const QString& folder : folders) {
      const QString path = QDir(folder).filePath(file);
      // Only the one catalogue is read: the others stay on disk, out of the resident size.
      if (QFileInfo::exists(path) && translator.load(path)) return path;
    }
  }
  return {};
}

}  // namespace twticker
