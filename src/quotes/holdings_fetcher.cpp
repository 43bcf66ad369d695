// The held codes that no line polls, fetched without a label and never into an error box.
#include "quotes/holdings_fetcher.h"

#include <vector>

#include "core/quote_page.h"
#include "core/url.h"
#include "page_form/quote_state.h"
#include "platform/handler_guard.h"
#include "quotes/holdings_book.h"

namespace twticker {

HoldingsFetcher::HoldingsFetcher(HandlerGuard& guard, HoldingsBook& book,
                                 std::function<bool(const QByteArray& code)> onLine)
    : m_guard(guard), m_book(book), m_onLine(std::move(onLine)), m_client(guard) {
  connect(&m_timer, &IntervalTimer::timeout, this, &HoldingsFetcher::onTimeout);
}

void HoldingsFetcher::start() { m_timer.setInterval(kFirstInterval / m_periodDivisor); }

void HoldingsFetcher::onTimeout() {
  m_guard.guarded([this] {
    m_timer.setInterval(kPeriod / m_periodDivisor);
    if (m_guard.applicationEndRequested() || m_client.busy()) return;
    // A copy: new settings may replace the holdings while a fetch waits.
    const std::vector<std::string> codes = m_book.portfolio().codes();
    for (const std::string& code : codes) {
      const QByteArray codeBytes(code.data(), static_cast<qsizetype>(code.size()));
      if (m_onLine && m_onLine(codeBytes)) continue;
      if (!fetch(code)) m_book.fetchFailed(codeBytes);
      if (m_guard.applicationEndRequested()) return;
    }
  });
}

bool HoldingsFetcher::fetch(const std::string& code) {
  try {
    const ServerAddress server = m_server.value_or(ServerAddress{});
    m_client.get(server.host, server.port, quotePagePath(code));
    if (m_client.bytesReceived() == 0) return false;
    const QByteArray& body = m_client.body();
    const std::string_view page(body.constData(), static_cast<std::size_t>(body.size()));
    const QByteArray codeBytes(code.data(), static_cast<qsizetype>(code.size()));
    m_book.lineWritten(codeBytes, extractQuote(page, false), readQuoteDetails(page));
    return true;
  } catch (...) {
    // Holdings never open a box: the totals say the price is not live instead.
    return false;
  }
}

}  // namespace twticker
