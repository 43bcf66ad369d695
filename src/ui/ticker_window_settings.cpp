// The ticker window taking new settings while it runs: codes, host, colours and alerts.
#include "platform/big5_qt.h"
#include "quotes/price_alerts.h"
#include "ui/big5_label.h"
#include "ui/ticker_window.h"

namespace twticker {

void TickerWindow::applySettings(const TickerSettings& ticker, AlertSettings alerts) {
  // The poller reads its code at its next tick, blanks its line and fills it as at start.
  for (std::size_t i = 0; i < m_configuredCodes.size(); ++i) {
    if (ticker.codes[i] != m_settings.codes[i]) {
      const std::string& code = ticker.codes[i];
      m_configuredCodes[i].setText(QByteArray(code.data(), static_cast<qsizetype>(code.size())));
    }
  }
  m_cycle.setServer(ticker.server);
  for (Big5Label* line : m_quoteLines) line->showColours(ticker.colours);
  m_settings = ticker;
  // The alerts start over: thresholds already beyond notify again once, as at start.
  m_cycle.setPriceAlerts(nullptr);
  m_priceAlerts.reset();
  if (alerts.enabled) {
    m_priceAlerts = std::make_unique<PriceAlerts>(std::move(alerts), alertNotifier(), m_stderrLine);
    m_cycle.setPriceAlerts(m_priceAlerts.get());
  }
}

}  // namespace twticker
