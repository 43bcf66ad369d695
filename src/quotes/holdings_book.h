// The holdings on the Qt side: every quote line written for a held code prices it, the line is
// told its holding in words and the totals go to whoever shows them (the tray), and a day's move
// of the whole portfolio past [Alerts] DayGain goes to the notifier once.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/portfolio.h"
#include "core/quote_page.h"
#include "page_form/quote_state.h"
#include "platform/desktop_notifier.h"
#include "quotes/text_element.h"

namespace twticker {

class HoldingsBook {
 public:
  using TotalsListener = std::function<void(const QString& words)>;

  explicit HoldingsBook(HoldingsSettings settings = {});

  // New holdings and rates: the prices seen so far are forgotten, the next lines bring them.
  void setSettings(HoldingsSettings settings);
  const Portfolio& portfolio() const { return m_portfolio; }
  bool holds(const QByteArray& code) const;

  // DayGain=N of [Alerts]: notify once a day when today's change of the whole portfolio reaches N %
  // of its value at yesterday's close (N < 0: a loss of |N| %); none: no such alert. `notifier`
  // outlives this book.
  void setDayGainAlert(std::optional<Decimal> percent, AlertNotifier* notifier);

  // Called with the totals' words whenever they change (empty: nothing held).
  void setTotalsListener(TotalsListener listener);

  // A line was written for `code` from `pieces` with `details` (none: the page gave none).
  // Returns what the line's tooltip adds: empty for a code not held or without a price.
  QList<ToneWords> lineWritten(const QByteArray& code, const QuoteExtraction& pieces,
                               const std::optional<QuoteDetails>& details);

  // A held code's page could not be fetched: its last price counts as delayed.
  void fetchFailed(const QByteArray& code);

  // The tray's words for the totals: empty with nothing held.
  QString totalsWords() const;

 private:
  void totalsChanged();

  Portfolio m_portfolio;
  TotalsListener m_totalsListener;
  QString m_totalsWords;
  std::optional<Decimal> m_dayGainPercent;
  AlertNotifier* m_notifier = nullptr;
  bool m_dayGainNotified = false;
  Cents m_dayGainYesterday = 0;  // the portfolio's value at the close before the one notified
};

// A holding's words, each with the tone it is drawn in when colours are shown: held N 張 or N 股,
// cost, value, today ±N, unrealised ±N (±x.xx %).
QList<ToneWords> holdingWords(const HoldingValue& value);

}  // namespace twticker
