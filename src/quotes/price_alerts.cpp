// Price alerts on the Qt side: lines read, thresholds checked, notifications handed on.
#include "quotes/price_alerts.h"

#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include "core/quote_numbers.h"
#include "platform/big5_qt.h"

namespace twticker {

namespace {

// The line as the window draws it, on one line: control characters from the page would break
// the notification's summary or the line on stderr.
QString summaryOf(const QByteArray& shownLine) {
  QString text = big5::decode(shownLine);
  for (QChar& c : text) {
    if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
  }
  return text.trimmed();
}

}  // namespace

PriceAlerts::PriceAlerts(AlertSettings settings, AlertNotifier& notifier, LineWriter lineWriter)
    : m_watch(std::move(settings)), m_notifier(notifier), m_lineWriter(std::move(lineWriter)) {}

void PriceAlerts::lineWritten(const QByteArray& code, const QuoteExtraction& pieces,
                              const QByteArray& shownLine,
                              const std::optional<QuoteDetails>& details) noexcept {
  try {
    const std::string_view codeBytes(code.constData(), static_cast<std::size_t>(code.size()));
    std::vector<Alert> alerts =
        m_watch.observe(codeBytes, readQuoteNumbers(pieces.price, pieces.change));
    if (details) {
      for (Alert& alert : m_watch.observeState(codeBytes, details->state)) {
        alerts.push_back(std::move(alert));
      }
    }
    if (alerts.empty()) return;
    const QString summary = summaryOf(shownLine);
    // Alert texts hold only the code's letters and digits, numbers and plain words.
    for (const Alert& alert : alerts)
      m_notifier.notify(summary, QString::fromStdString(alertText(alert)));
  } catch (const std::exception& error) {
    try {
      m_lineWriter(std::string("price alert not shown: ") + error.what());
    } catch (...) {
    }
  } catch (...) {
  }
}

}  // namespace twticker
