// The blocking HTTP/1.0 fetch: one GET per connection that keeps the event loop running while it
// waits, holding the raw body and the received and announced byte counts.
//
// What may run inside a fetch. get() waits by dispatching events itself, not in a QEventLoop of
// its own, so whatever the event loop delivers runs inside it, at whatever depth:
// - timer ticks: a poller's tick, even one whose own client is busy further down the stack (the
//   poll cycle leaves that one alone: busy() is true);
// - another client's fetch: it waits on top of this one and returns first; every step of every
//   fetch runs from the event loop at whatever level it is running, so this one moves on
//   meanwhile and may be complete by the time the inner one returns. A second get() on the same
//   client throws std::logic_error and leaves the fetch in progress alone;
// - error boxes: a report opens only once no guarded handler runs (HandlerGuard::guarded), so no
// box
//   opens inside a fetch of a handler; a box's own exec() dispatches events, so fetches run
//   inside a box;
// - the end signals and Close, which ask the guard to end.
// A client destroyed under its own get() (its owner went while the fetch waited) abandons the
// fetch: the connection closes with the client, the waiting get() learns of it through the
// outcome the two share, touches nothing of the client any more and throws FetchAbandoned.
// The end: once the guard's end is requested, no get() starts (FetchAbandoned at once), and
// every get() still waiting gives up at its next wake-up (the quit the guard posts is one) with
// FetchAbandoned, whatever the fetch had brought, so that the handlers around them return and the
// main loop ends. The guard must outlive every client that refers to it.
#pragma once

#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace twticker {

class HandlerGuard;

// A failed fetch; what() is the message the error report shows.
class FetchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A fetch given up because its client went away or the program is ending; nothing reports it.
class FetchAbandoned : public FetchError {
 public:
  using FetchError::FetchError;
};

// Resolves a host name to IPv4/IPv6 socket addresses without blocking the thread: it calls
// `done` later, on the calling thread, with the addresses (empty when the name is unknown).
// Tests inject their own; the default runs getaddrinfo on a worker thread.
struct ResolvedAddress {
  int family = 0;  // AF_INET or AF_INET6
  std::vector<unsigned char> sockaddrBytes;
};
using Resolver = std::function<void(const std::string& host,
                                    std::function<void(std::vector<ResolvedAddress>)> done)>;

// The default: a numeric address at once (no name service is asked), a name through getaddrinfo
// on a worker thread. The answer comes back through the event loop of the application's thread.
Resolver systemResolver();

class HttpClient : public QObject {
  Q_OBJECT
 public:
  static constexpr int kDefaultTimeOut = 90000;

  // Every fetch of this client gives up once `guard` is asked to end.
  explicit HttpClient(HandlerGuard& guard, QObject* parent = nullptr);
  ~HttpClient() override;

  // Limit of each waiting phase in ms: lookup, connection, each header line and the whole header
  // (each counted from its start), the whole body. Besides, the header and the body are capped
  // in size (core/http_response.h), so a fetch ends within 4 limits and holds about 8.1 MiB.
  void setTimeOut(int ms) { m_timeOut = ms; }
  int timeOut() const { return m_timeOut; }

  void setResolver(Resolver resolver);

  // GET http://host:port/path; returns when the server has closed the connection after the body.
  // Throws FetchError with the failure's message, FetchAbandoned once the program is ending or
  // the client is gone. Keeps dispatching events while it waits (see the top of this file).
  void get(const std::string& host, std::uint16_t port, const std::string& path);

  bool busy() const { return m_busy; }
  const QByteArray& body() const { return m_body; }
  const QByteArray& header() const { return m_header; }
  // Lets go of the last body once it has been read; the counts stay.
  void releaseBody() { m_body = QByteArray(); }
  std::uint64_t bytesReceived() const { return m_received; }
  std::uint64_t bytesTotal() const { return m_total; }

 signals:
  // After the request is prepared, before any network activity, with the counts of the last fetch.
  void aboutToSend();

 private:
  struct Fetch;
  HandlerGuard& m_guard;
  std::unique_ptr<Fetch> m_fetch;
  Resolver m_resolver;
  int m_timeOut = kDefaultTimeOut;
  bool m_busy = false;
  QByteArray m_body;
  QByteArray m_header;
  std::uint64_t m_received = 0;
  std::uint64_t m_total = 0;
};

// "10054:Connection reset by peer" for a POSIX errno, by its Windows Sockets number; an errno
// without one gives "Unknown Error No. " and the number.
std::string socketErrorMessage(int posixErrno);

}  // namespace twticker
