// The blocking HTTP/1.0 fetch: one GET per connection that keeps the event loop running while it
// waits, holding the raw body and the received and announced byte counts.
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

// A failed fetch; what() is the message the error report shows.
class FetchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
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

  explicit HttpClient(QObject* parent = nullptr);
  ~HttpClient() override;

  // Limit of each waiting phase in ms: lookup, connection, each header line, the whole body.
  void setTimeOut(int ms) { m_timeOut = ms; }
  int timeOut() const { return m_timeOut; }

  void setResolver(Resolver resolver);

  // GET http://host:port/path; returns when the server has closed the connection after the body.
  // Throws FetchError with the failure's message. Keeps dispatching events while it waits.
  void get(const std::string& host, std::uint16_t port, const std::string& path);

  bool busy() const { return m_busy; }
  const QByteArray& body() const { return m_body; }
  const QByteArray& header() const { return m_header; }
  std::uint64_t bytesReceived() const { return m_received; }
  std::uint64_t bytesTotal() const { return m_total; }

 signals:
  // After the request is prepared, before any network activity, with the counts of the last fetch.
  void aboutToSend();

 private:
  struct Fetch;
  std::unique_ptr<Fetch> m_fetch;
  Resolver m_resolver;
  int m_timeOut = kDefaultTimeOut;
  bool m_busy = false;
  QByteArray m_body;
  QByteArray m_header;
  std::uint64_t m_received = 0;
  std::uint64_t m_total = 0;
};

// The bytes of the GET request for http://host:port/path; the Host field names the port only
// when it is not 80.
std::string requestText(const std::string& host, std::uint16_t port, const std::string& path);

// "10054:Connection reset by peer" for a POSIX errno, by its Windows Sockets number; an errno
// without one gives "Unknown Error No. " and the number.
std::string socketErrorMessage(int posixErrno);

}  // namespace twticker
