// The holdings on the Qt side: priced by the lines, said in words, totals and the DayGain alert.
#include "quotes/holdings_book.h"

#include <QCoreApplication>

#include "core/quote_numbers.h"

namespace twticker {
namespace {

constexpr const char* kContext = "HoldingsBook";

// A text marked with QT_TRANSLATE_NOOP in this context, in the user's language.
QString said(const char* source) { return QCoreApplication::translate(kContext, source); }

QString latin(const std::string& text) { return QString::fromLatin1(text.c_str()); }

ChangeTone toneOf(Cents amount) {
  if (amount / kCentsPerDollar > 0) return ChangeTone::Rise;
  if (amount / kCentsPerDollar < 0) return ChangeTone::Fall;
  return ChangeTone::Plain;
}

// Stale, halted or a closed day: a price, but not a live one.
bool isDelayed(const std::optional<QuoteDetails>& details) {
  if (!details) return false;
  return details->state == QuoteState::Stale || details->state == QuoteState::Halted ||
         details->market == MarketState::Holiday;
}

QString unrealisedText(const HoldingValue& value) {
  const std::optional<std::int64_t> percent = percentOf(value.unrealised, value.buyCost);
  return said(QT_TRANSLATE_NOOP("HoldingsBook", "unrealised %1 (%2 %)"))
      .arg(latin(signedDollarsText(value.unrealised)),
           latin(percent ? signedPercentText(*percent) : std::string("-")));
}

}  // namespace

QList<ToneWords> holdingWords(const HoldingValue& value) {
  const bool boardLots = value.shares % kSharesPerBoardLot == 0;
  const QString held =
      boardLots ? said(QT_TRANSLATE_NOOP("HoldingsBook", "held %1 lots"))
                      .arg(value.shares / kSharesPerBoardLot)
                : said(QT_TRANSLATE_NOOP("HoldingsBook", "held %1 shares")).arg(value.shares);
  return {
      {held, ChangeTone::Plain},
      {said(QT_TRANSLATE_NOOP("HoldingsBook", "cost %1")).arg(latin(dollarsText(value.buyCost))),
       ChangeTone::Plain},
      {said(QT_TRANSLATE_NOOP("HoldingsBook", "value %1"))
           .arg(latin(dollarsText(value.marketValue))),
       ChangeTone::Plain},
      {said(QT_TRANSLATE_NOOP("HoldingsBook", "today %1"))
           .arg(latin(signedDollarsText(value.today))),
       toneOf(value.today)},
      {unrealisedText(value), toneOf(value.unrealised)},
  };
}

HoldingsBook::HoldingsBook(HoldingsSettings settings) : m_portfolio(std::move(settings)) {
  m_totalsWords = totalsWords();
}

void HoldingsBook::setSettings(HoldingsSettings settings) {
  m_portfolio = Portfolio(std::move(settings));
  m_dayGainNotified = false;
  totalsChanged();
}

bool HoldingsBook::holds(const QByteArray& code) const {
  return m_portfolio.holding(
             std::string_view(code.constData(), static_cast<std::size_t>(code.size()))) != nullptr;
}

void HoldingsBook::setDayGainAlert(std::optional<Decimal> percent, AlertNotifier* notifier) {
  m_dayGainPercent = percent;
  m_notifier = notifier;
  m_dayGainNotified = false;
}

void HoldingsBook::setTotalsListener(TotalsListener listener) {
  m_totalsListener = std::move(listener);
  if (m_totalsListener) m_totalsListener(m_totalsWords);
}

QList<ToneWords> HoldingsBook::lineWritten(const QByteArray& code, const QuoteExtraction& pieces,
                                           const std::optional<QuoteDetails>& details) {
  const std::string_view codeBytes(code.constData(), static_cast<std::size_t>(code.size()));
  if (m_portfolio.holding(codeBytes) == nullptr) return {};
  m_portfolio.priceSeen(codeBytes, marketFromCells(readQuoteNumbers(pieces.price, pieces.change)),
                        isDelayed(details));
  totalsChanged();
  const std::optional<HoldingValue> value = m_portfolio.valueOf(codeBytes);
  return value ? holdingWords(*value) : QList<ToneWords>{};
}

void HoldingsBook::fetchFailed(const QByteArray& code) {
  m_portfolio.markDelayed(
      std::string_view(code.constData(), static_cast<std::size_t>(code.size())));
  totalsChanged();
}

QString HoldingsBook::totalsWords() const {
  const PortfolioTotals totals = m_portfolio.totals();
  if (totals.held == 0) return {};
  if (totals.priced == 0) return said(QT_TRANSLATE_NOOP("HoldingsBook", "holdings: no price yet"));
  const std::optional<std::int64_t> today = totals.todayHundredths();
  QString words = said(QT_TRANSLATE_NOOP("HoldingsBook", "holdings: today %1 (%2 %), %3"))
                      .arg(latin(signedDollarsText(totals.sum.today)),
                           latin(today ? signedPercentText(*today) : std::string("-")),
                           unrealisedText(totals.sum));
  if (totals.priced < totals.held) {
    words += u' ' + said(QT_TRANSLATE_NOOP("HoldingsBook", "(%1 of %2 priced)"))
                        .arg(totals.priced)
                        .arg(totals.held);
  }
  if (totals.delayed)
    words += u' ' + said(QT_TRANSLATE_NOOP("HoldingsBook", "includes delayed quotes"));
  return words;
}

void HoldingsBook::totalsChanged() {
  const QString words = totalsWords();
  if (words != m_totalsWords) {
    m_totalsWords = words;
    if (m_totalsListener) m_totalsListener(m_totalsWords);
  }
  if (!m_dayGainPercent || m_notifier == nullptr) return;
  const PortfolioTotals totals = m_portfolio.totals();
  // Only once every holding has a price: a total over part of them is no portfolio's move.
  const std::optional<std::int64_t> today = totals.todayHundredths();
  if (totals.priced < totals.held || !today) return;
  // Yesterday's value changes only with the day (the holdings being the same): a new day may
  // notify again.
  const Cents yesterday = totals.sum.marketValue - totals.sum.today;
  if (m_dayGainNotified && yesterday != m_dayGainYesterday) m_dayGainNotified = false;
  if (m_dayGainNotified) return;
  const std::int64_t threshold = *m_dayGainPercent / (kDecimalScale / 100);
  const bool reached = threshold < 0 ? *today <= threshold : *today >= threshold;
  if (!reached) return;
  m_dayGainNotified = true;
  m_dayGainYesterday = yesterday;
  m_notifier->notify(
      said(QT_TRANSLATE_NOOP("HoldingsBook", "Holdings")),
      said(QT_TRANSLATE_NOOP("HoldingsBook", "today %1 (%2 %) reached DayGain %3 %"))
          .arg(latin(signedDollarsText(totals.sum.today)), latin(signedPercentText(*today)),
               latin(decimalText(*m_dayGainPercent))));
}

}  // namespace twticker
