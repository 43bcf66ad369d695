// The one poll cycle: re-arm, empty the label, fetch, and cut the page into the window's texts.
#include "quotes/poll_cycle.h"

#include <string>
#include <string_view>

#include "core/change_tone.h"
#include "core/index_text.h"
#include "core/quote_page.h"
#include "core/url.h"
#include "page_form/quote_state.h"
#include "platform/big5_qt.h"
#include "platform/session.h"
#include "quotes/holdings_book.h"
#include "quotes/price_alerts.h"

namespace twticker {

namespace {

QByteArray bytes(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QString utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string_view view(const QByteArray& text) {
  return {text.constData(), static_cast<std::size_t>(text.size())};
}

}  // namespace

PollCycle::PollCycle(const Session& session, TextElement& updateTime, TextElement& caption,
                     std::optional<ServerAddress> server)
    : m_session(session),
      m_updateTime(updateTime),
      m_caption(caption),
      m_server(std::move(server)) {}

void PollCycle::setParts(int poller, const PollerParts& parts) { m_parts.at(poller - 1) = parts; }

void PollCycle::tick(int poller) {
  const PollerRow& row = kPollerRows.at(poller - 1);
  const PollerParts& parts = m_parts.at(poller - 1);

  // First, so the timer stays armed whatever follows.
  parts.timer->setInterval(row.period / m_periodDivisor);
  // The program is ending: a tick that still comes writes nothing and fetches nothing.
  if (m_session.applicationEndRequested()) return;
  // The previous fetch of this poller is still waiting further down the stack (ticks run inside
  // fetches: see platform/http_client.h): leave it alone, it writes its own line when it returns.
  if (parts.client->busy()) return;

  parts.label->setText({});
  // Taken before the fetch: the query field may be edited while the fetch waits, and the line
  // that comes back belongs to the code that was asked for.
  const QByteArray code = parts.code != nullptr ? parts.code->text() : QByteArray();
  const std::string path =
      row.kind == PollerKind::Quote ? quotePagePath(view(code)) : std::string(kHomePath);
  // Without a configured host every fetch fails as an unknown address would.
  const ServerAddress server = m_server.value_or(ServerAddress{});
  parts.client->get(server.host, server.port, path);
  if (parts.client->bytesReceived() == 0) return;

  // From here on nothing dispatches events until the texts are written.
  if (row.kind == PollerKind::Quote) {
    const std::string_view body = view(parts.client->body());
    const QuoteExtraction line = extractQuote(body, row.updateTime);
    const std::optional<QuoteDetails> details = readQuoteDetails(body);
    writeQuote(line, *parts.label, code, details);
    if (m_holdings != nullptr) {
      parts.label->setHoldingWords(m_holdings->lineWritten(code, line, details));
    }
    if (m_alerts != nullptr) m_alerts->lineWritten(code, line, parts.label->text(), details);
  } else {
    writeIndex(*parts.label, parts.client->body());
  }
}

void PollCycle::writeQuote(const QuoteExtraction& line, TextElement& label, const QByteArray& code,
                           const std::optional<QuoteDetails>& details) {
  if (line.updateTime) m_updateTime.setText(bytes(*line.updateTime));
  // The name replaces whatever the label held; price and change are appended to it.
  label.setText(bytes(line.name));
  label.setText(label.text() + bytes(line.price));
  label.setText(label.text() + bytes(line.change));
  label.setTone(changeTone(line.change));
  label.setDetails(code, details);
}

void PollCycle::writeIndex(TextElement& label, const QByteArray& body) {
  label.setText(bytes(indexText(view(body))));
  // A closed day says so after the index; a home page without the state element never does.
  const MarketState market = readMarketState(view(body));
  if (market == MarketState::Holiday) {
    m_caption.setText(label.text() + "  " + big5::encode(utf8(marketWords(market))));
  } else {
    m_caption.setText(label.text());
  }
  if (m_marketListener) m_marketListener(market);
}

}  // namespace twticker
