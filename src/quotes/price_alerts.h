// Price alerts on the Qt side: each quote line just written is read for its price and change,
// and what it newly reached goes to the notifier with the line as shown.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "core/alert_rules.h"
#include "core/line_writer.h"
#include "core/quote_page.h"
#include "page_form/quote_state.h"
#include "platform/desktop_notifier.h"

namespace twticker {

// What a notification says the line reached, in the user's language: "2330 at or above 1100",
// "2330 down 5.2 % today", "2330 at limit up" (2330 漲停).
QString alertNotice(const Alert& alert);

class PriceAlerts {
 public:
  // `notifier` outlives this object. `lineWriter` takes what cannot be shown otherwise.
  PriceAlerts(AlertSettings settings, AlertNotifier& notifier,
              LineWriter lineWriter = &writeStderrLine);

  // A quote line just written for the slot polling `code`: `pieces` as cut, `shownLine` the
  // label's text. Never throws: an alert that fails must not turn into an error box.
  // `details`: the state the page gave the line (none: it gave none), for Limit and Halt.
  void lineWritten(const QByteArray& code, const QuoteExtraction& pieces,
                   const QByteArray& shownLine,
                   const std::optional<QuoteDetails>& details = std::nullopt) noexcept;

 private:
  AlertWatch m_watch;
  AlertNotifier& m_notifier;
  LineWriter m_lineWriter;
};

}  // namespace twticker
