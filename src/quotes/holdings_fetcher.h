// The held codes that no line polls: fetched through the same quote page on a timer of their
// own, with no label, so that the totals cover every holding. A failed fetch opens no box: the
// holding's last price only counts as delayed.
#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>
#include <optional>
#include <string>

#include "core/profile.h"
#include "platform/http_client.h"
#include "platform/interval_timer.h"

namespace twticker {

class HoldingsBook;
class HandlerGuard;

class HoldingsFetcher : public QObject {
  Q_OBJECT
 public:
  // As often as a quote line; the relay batches the codes it is asked for, so the exchange
  // sees no more queries for them.
  static constexpr int kPeriod = 20000;
  static constexpr int kFirstInterval = 1000;

  // `onLine` says whether a line polls the code already. `book` and `guard` outlive this.
  HoldingsFetcher(HandlerGuard& guard, HoldingsBook& book,
                  std::function<bool(const QByteArray& code)> onLine);

  void setServer(std::optional<ServerAddress> server) { m_server = std::move(server); }
  void setPeriodDivisor(int divisor) { m_periodDivisor = divisor < 1 ? 1 : divisor; }
  void start();
  void stop() { m_timer.setInterval(0); }

  HttpClient& client() { return m_client; }
  IntervalTimer& timer() { return m_timer; }

 private:
  void onTimeout();
  // One code's page into the book; false when the fetch failed.
  bool fetch(const std::string& code);

  HandlerGuard& m_guard;
  HoldingsBook& m_book;
  std::function<bool(const QByteArray&)> m_onLine;
  std::optional<ServerAddress> m_server;
  int m_periodDivisor = 1;
  IntervalTimer m_timer;
  HttpClient m_client;
};

}  // namespace twticker
