// The words of a quote's state and details in the user's language.
#include "platform/quote_words.h"

#include <QCoreApplication>
#include <array>
#include <cstddef>

namespace twticker {
namespace {

constexpr const char* kContext = "QuoteWords";

// In the order of QuoteState and MarketState.
constexpr std::array<const char*, kQuoteStateCount> kStateSources{
    "",
    QT_TRANSLATE_NOOP("QuoteWords", "limit up"),
    QT_TRANSLATE_NOOP("QuoteWords", "limit down"),
    QT_TRANSLATE_NOOP("QuoteWords", "trial"),
    QT_TRANSLATE_NOOP("QuoteWords", "halted"),
    QT_TRANSLATE_NOOP("QuoteWords", "opening delayed"),
    QT_TRANSLATE_NOOP("QuoteWords", "closing delayed"),
    QT_TRANSLATE_NOOP("QuoteWords", "delayed"),
    QT_TRANSLATE_NOOP("QuoteWords", "postponed"),
};
constexpr std::array<const char*, kMarketStateCount> kMarketSources{
    "",
    QT_TRANSLATE_NOOP("QuoteWords", "trial"),
    QT_TRANSLATE_NOOP("QuoteWords", "trading"),
    QT_TRANSLATE_NOOP("QuoteWords", "closed"),
    QT_TRANSLATE_NOOP("QuoteWords", "holiday"),
    QT_TRANSLATE_NOOP("QuoteWords", "before the open"),
};

QString said(const char* source) {
  return *source == '\0' ? QString() : QCoreApplication::translate(kContext, source);
}

std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace

QString stateText(QuoteState state) {
  return said(kStateSources.at(static_cast<std::size_t>(state)));
}

QString marketText(MarketState market) {
  return said(kMarketSources.at(static_cast<std::size_t>(market)));
}

QString detailsWords(const QuoteDetails& details) {
  DetailWords words;
  words.volume = utf8(QCoreApplication::translate("QuoteWords", "volume"));
  words.lots = utf8(QCoreApplication::translate("QuoteWords", "lots"));
  words.bid = utf8(QCoreApplication::translate("QuoteWords", "bid"));
  words.ask = utf8(QCoreApplication::translate("QuoteWords", "ask"));
  words.open = utf8(QCoreApplication::translate("QuoteWords", "open"));
  words.high = utf8(QCoreApplication::translate("QuoteWords", "high"));
  words.low = utf8(QCoreApplication::translate("QuoteWords", "low"));
  words.resume = utf8(QCoreApplication::translate("QuoteWords", "resumes"));
  if (details.staleSeconds) {
    words.age = utf8(QCoreApplication::translate("QuoteWords", "%n second(s) ago", nullptr,
                                                 *details.staleSeconds));
  }
  for (std::size_t i = 1; i < kQuoteStateCount; ++i) {
    words.states.at(i) = utf8(stateText(static_cast<QuoteState>(i)));
  }
  for (std::size_t i = 1; i < kMarketStateCount; ++i) {
    words.markets.at(i) = utf8(marketText(static_cast<MarketState>(i)));
  }
  return QString::fromStdString(detailsText(details, words));
}

}  // namespace twticker
