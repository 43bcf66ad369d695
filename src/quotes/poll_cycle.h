// The one poll cycle of the six quote slots and the market index poller, driven by their table.
#pragma once

#include <array>
#include <functional>
#include <optional>

#include "core/profile.h"
#include "core/quote_page.h"
#include "platform/http_client.h"
#include "platform/interval_timer.h"
#include "quotes/text_element.h"

namespace twticker {

class HoldingsBook;
class PriceAlerts;
class HandlerGuard;

enum class PollerKind { Quote, Index };

// The fixed part of one poller: what its tick sets and what it cuts.
struct PollerRow {
  int period;  // ms, set on the poller's own timer at every tick
  PollerKind kind;
  bool updateTime;  // quote slots 1 and 6 also write the update-time text
};

// Pollers 1..6 are the quote slots (5 is the query slot), 7 the market index.
inline constexpr int kPollerCount = 7;
inline constexpr std::array<PollerRow, kPollerCount> kPollerRows{{
    {20000, PollerKind::Quote, true},
    {20100, PollerKind::Quote, false},
    {20200, PollerKind::Quote, false},
    {20300, PollerKind::Quote, false},
    {20000, PollerKind::Quote, false},
    {20400, PollerKind::Quote, true},
    {50000, PollerKind::Index, false},
}};

// The window's elements one poller works with. `code` is null for the market index.
struct PollerParts {
  IntervalTimer* timer = nullptr;
  HttpClient* client = nullptr;
  TextElement* label = nullptr;
  const TextElement* code = nullptr;
};

// Told of every fetch's outcome beside the line it writes: the ticker's handling of failures.
class FetchWatcher {
 public:
  virtual ~FetchWatcher() = default;
  // The fetch of `poller` had an answer.
  virtual void answered(int poller) = 0;
  // The fetch of `poller` for `code` failed; true when the failure has been shown (on `label` or
  // elsewhere) in place of an error report.
  virtual bool failed(int poller, const QByteArray& code, const FetchError& error,
                      TextElement& label) = 0;
};

class PollCycle {
 public:
  // `updateTime` receives the update-time text, `caption` is the window caption the index text
  // is copied into. Once `guard` is asked to end, a tick writes and fetches nothing.
  PollCycle(const HandlerGuard& guard, TextElement& updateTime, TextElement& caption,
            std::optional<ServerAddress> server);

  void setParts(int poller, const PollerParts& parts);  // poller 1..7

  // Every period divided by `divisor` (at least 1): tests run the pollers faster.
  void setPeriodDivisor(int divisor) { m_periodDivisor = divisor < 1 ? 1 : divisor; }

  // Every fetch from the next one on goes to `server` (none: every fetch fails).
  void setServer(std::optional<ServerAddress> server) { m_server = std::move(server); }

  // Every quote line written from now on goes to `alerts` as well (none: no alerts).
  void setPriceAlerts(PriceAlerts* alerts) { m_alerts = alerts; }

  // Every quote line written from now on prices its code's holding in `holdings`, and the line
  // is told the holding in words (none: no holdings).
  void setHoldings(HoldingsBook* holdings) { m_holdings = holdings; }
  // Every fetch's outcome from now on goes to `watcher` as well (none: failures are reported).
  void setFetchWatcher(FetchWatcher* watcher) { m_watcher = watcher; }

  // The code of `poller` has changed: its line says "CODE  稍候" until the new code's answer, which
  // is fetched `delay` ms from now (or as soon after as the fetch in flight has returned, whose
  // answer then writes nothing). Its period stays as it is from that fetch on.
  void fetchSoon(int poller, int delay);
  bool fetchPending(int poller) const { return m_pending.at(poller - 1); }

  // The market's state from every home page read (Unknown when the page does not say).
  void setMarketListener(std::function<void(MarketState)> listener) {
    m_marketListener = std::move(listener);
  }

  // One tick of poller 1..7: interval, empty label, fetch, cut and write. Throws FetchError.
  void tick(int poller);

 private:
  void writeQuote(const QuoteExtraction& line, TextElement& label, const QByteArray& code,
                  const std::optional<QuoteDetails>& details,
                  const std::optional<std::string>& name);
  void writeIndex(TextElement& label, const QByteArray& body);
  void showWaiting(const PollerParts& parts);
  // The fetch itself; false when it failed and the watcher showed the failure.
  bool fetch(int poller, const PollerParts& parts, const std::string& path, const QByteArray& code);

  const HandlerGuard& m_guard;
  TextElement& m_updateTime;
  TextElement& m_caption;
  std::optional<ServerAddress> m_server;
  std::array<PollerParts, kPollerCount> m_parts{};
  int m_periodDivisor = 1;
  PriceAlerts* m_alerts = nullptr;
  HoldingsBook* m_holdings = nullptr;
  FetchWatcher* m_watcher = nullptr;
  std::array<bool, kPollerCount> m_pending{};  // a changed code waits for its first fetch
  std::array<int, kPollerCount> m_pendingDelay{};
  std::function<void(MarketState)> m_marketListener;
};

}  // namespace twticker
