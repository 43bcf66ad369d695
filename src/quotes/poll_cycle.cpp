// The one poll cycle: re-arm, empty the label, fetch, and cut the page into the window's texts.
#include "quotes/poll_cycle.h"

#include <string>
#include <string_view>
#include <utility>

#include "core/change_tone.h"
#include "core/index_text.h"
#include "core/quote_page.h"
#include "core/url.h"
#include "page_form/quote_state.h"
#include "platform/big5_qt.h"
#include "platform/handler_guard.h"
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

PollCycle::PollCycle(const HandlerGuard& guard, TextElement& updateTime, TextElement& caption,
                     std::optional<ServerAddress> server)
    : m_guard(guard), m_updateTime(updateTime), m_caption(caption), m_server(std::move(server)) {}

void PollCycle::setParts(int poller, const PollerParts& parts) { m_parts.at(poller - 1) = parts; }

void PollCycle::tick(int poller) {
  const PollerRow& row = kPollerRows.at(poller - 1);
  const PollerParts& parts = m_parts.at(poller - 1);
  const auto index = static_cast<std::size_t>(poller - 1);

  // First, so the timer stays armed whatever follows.
  parts.timer->setInterval(row.period / m_periodDivisor);
  // The program is ending: a tick that still comes writes nothing and fetches nothing.
  if (m_guard.applicationEndRequested()) return;
  // The previous fetch of this poller is still waiting further down the stack (ticks run inside
  // fetches: see platform/http_client.h): leave it alone, it writes its own line when it returns.
  // A changed code asks again shortly rather than a period later.
  if (parts.client->busy()) {
    if (m_pending[index]) parts.timer->setInterval(m_pendingDelay[index]);
    return;
  }

  // A changed line keeps saying 稍候 until its answer comes.
  const bool pending = std::exchange(m_pending[index], false);
  if (!pending) parts.label->setText({});
  // Taken before the fetch: the query field may be edited while the fetch waits, and the line
  // that comes back belongs to the code that was asked for.
  const QByteArray code = parts.code != nullptr ? parts.code->text() : QByteArray();
  const std::string path =
      row.kind == PollerKind::Quote ? quotePagePath(view(code)) : std::string(kHomePath);
  if (!fetch(poller, parts, path, code)) return;
  // The code changed again while this fetch waited: its answer is no longer the line's.
  if (m_pending[index]) return;
  if (parts.client->bytesReceived() == 0) {
    if (pending) parts.label->setText({});
    return;
  }

  // From here on nothing dispatches events until the texts are written.
  if (row.kind == PollerKind::Quote) {
    const std::string_view body = view(parts.client->body());
    const QuoteExtraction line = extractQuote(body, row.updateTime);
    const std::optional<QuoteDetails> details = readQuoteDetails(body);
    writeQuote(line, *parts.label, code, details, fullName(body));
    if (m_holdings != nullptr) {
      parts.label->setHoldingWords(m_holdings->lineWritten(code, line, details));
    }
    if (m_alerts != nullptr) m_alerts->lineWritten(code, line, parts.label->text(), details);
  } else {
    writeIndex(*parts.label, parts.client->body());
  }
  // Read, the page is no longer needed: seven pollers each holding their last one would keep
  // a few hundred KiB for nothing.
  parts.client->releaseBody();
}

bool PollCycle::fetch(int poller, const PollerParts& parts, const std::string& path,
                      const QByteArray& code) {
  // Without a configured host every fetch fails as an unknown address would.
  const ServerAddress server = m_server.value_or(ServerAddress{});
  try {
    parts.client->get(server.host, server.port, path);
  } catch (const FetchAbandoned&) {
    throw;
  } catch (const FetchError& error) {
    // The line of a failed fetch is empty (a changed one's too) unless the watcher shows it; a
    // code changed while the fetch waited goes on saying 稍候 whatever became of the old one.
    const bool changedMeanwhile = m_pending.at(poller - 1);
    if (!changedMeanwhile) parts.label->setText({});
    const bool shown = m_watcher != nullptr && m_watcher->failed(poller, code, error, *parts.label);
    if (changedMeanwhile) showWaiting(parts);
    if (shown) return false;
    throw;
  }
  if (m_watcher != nullptr) m_watcher->answered(poller);
  return true;
}

void PollCycle::fetchSoon(int poller, int delay) {
  const PollerParts& parts = m_parts.at(poller - 1);
  const auto index = static_cast<std::size_t>(poller - 1);
  m_pending[index] = true;
  m_pendingDelay[index] = delay;
  showWaiting(parts);
  parts.timer->setInterval(delay);
}

void PollCycle::showWaiting(const PollerParts& parts) {
  const QByteArray code = parts.code != nullptr ? parts.code->text() : QByteArray();
  const QByteArray waiting = big5::encode(utf8(kWaitingCodeWord));
  const QByteArray gap(kPieceGap.data(), static_cast<qsizetype>(kPieceGap.size()));
  parts.label->setText(code.isEmpty() ? waiting : code + gap + waiting);
}

void PollCycle::writeQuote(const QuoteExtraction& line, TextElement& label, const QByteArray& code,
                           const std::optional<QuoteDetails>& details,
                           const std::optional<std::string>& name) {
  if (line.updateTime) m_updateTime.setText(bytes(*line.updateTime));
  // The name replaces whatever the label held; price and change are appended to it.
  label.setText(bytes(line.name));
  label.setText(label.text() + bytes(line.price));
  label.setText(label.text() + bytes(line.change));
  label.setTone(changeTone(line.change));
  label.setFullName(bytes(name.value_or(std::string())));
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
