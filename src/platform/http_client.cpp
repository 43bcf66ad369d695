// The blocking HTTP/1.0 fetch: a non-blocking socket serviced by the event loop, waited on by
// dispatching events until the server has closed the connection.
#include "platform/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/http_response.h"
#include "core/texts.h"
#include "platform/handler_guard.h"
#include "platform/http_request.h"

namespace twticker {

namespace {

constexpr const char* kNullRemoteAddress = "Null Remote Address";
constexpr const char* kLookupTimedOut = "Host Lookup Timed Out";
constexpr const char* kConnectionTimedOut = "Connection Timed out";
constexpr const char* kReadlnAborted = "Socket readln aborted";
constexpr const char* kCaptureAborted = "Socket capture aborted";
constexpr const char* kHeaderTimedOut = "Response header timed out";
// Something thrown inside a step of the fetch that is no std::exception.
constexpr const char* kUnknownFetchError = "Unknown error";

}  // namespace

// One fetch in flight. Every step runs from the event loop, at whatever level it is running (what
// runs inside a fetch: see http_client.h).
struct HttpClient::Fetch {
  // Shared with the waiting get(), so that it learns of the end even when the client is gone.
  struct Outcome {
    bool done = false;
    bool failed = false;
    bool abandoned = false;
    std::string error;
    const char* fixedError = nullptr;  // when `error` itself could not be stored
  };
  enum class Phase { Lookup, Connect, Header, Body, Ended };

  Fetch(HttpClient& owner, std::string requestBytes);
  ~Fetch() { finish(); }

  void start(const std::string& host, std::uint16_t port, const Resolver& resolver);
  void onResolved(std::vector<ResolvedAddress> found);
  void tryNextAddress();
  void onWritable();
  void onConnected();
  void onReadable();
  void consume(const char* data, std::size_t size);
  void startBody();
  void keepHeader();
  void onClosed();
  void onTimeOut();
  void armLimit();
  void armHeaderLimit();
  template <class Step>
  void guardedStep(Step step) noexcept;
  void closeSocket();
  void finish();
  void succeed();
  void fail(const std::string& message);

  HttpClient& client;
  std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
  std::string request;
  Phase phase = Phase::Lookup;
  std::uint16_t port = 0;
  std::vector<ResolvedAddress> addresses;
  std::size_t nextAddress = 0;
  int fd = -1;
  HttpResponseParser response;
  QElapsedTimer headerClock;  // since the header began
  QElapsedTimer lineClock;    // since the header line in progress began
  QSocketNotifier readable{QSocketNotifier::Read};
  QSocketNotifier writable{QSocketNotifier::Write};
  QTimer limit;
};

HttpClient::Fetch::Fetch(HttpClient& owner, std::string requestBytes)
    : client(owner), request(std::move(requestBytes)) {
  limit.setSingleShot(true);
  limit.setTimerType(Qt::PreciseTimer);
  // Whatever a step throws (out of memory above all) ends the fetch, never Qt's event loop.
  QObject::connect(&limit, &QTimer::timeout, &limit,
                   [this] { guardedStep([this] { onTimeOut(); }); });
  QObject::connect(&readable, &QSocketNotifier::activated, &readable,
                   [this] { guardedStep([this] { onReadable(); }); });
  QObject::connect(&writable, &QSocketNotifier::activated, &writable,
                   [this] { guardedStep([this] { onWritable(); }); });
}

template <class Step>
void HttpClient::Fetch::guardedStep(Step step) noexcept {
  try {
    step();
    return;
  } catch (const std::exception& e) {
    try {
      return fail(e.what());
    } catch (...) {
    }
  } catch (...) {
  }
  // Not even the message could be kept: the fetch fails with a fixed one.
  finish();
  outcome->failed = true;
  outcome->fixedError = kUnknownFetchError;
  outcome->done = true;
}

void HttpClient::Fetch::start(const std::string& host, std::uint16_t toPort,
                              const Resolver& resolver) {
  if (host.empty()) return fail(kNullRemoteAddress);
  port = toPort;
  phase = Phase::Lookup;
  armLimit();
  // The answer may come after the fetch gave up or the client went away: it is dropped then.
  std::weak_ptr<Outcome> token = outcome;
  resolver(host, [token, this](std::vector<ResolvedAddress> found) {
    const std::shared_ptr<Outcome> alive = token.lock();
    if (alive == nullptr || alive->done || phase != Phase::Lookup) return;
    guardedStep([&] { onResolved(std::move(found)); });
  });
}

void HttpClient::Fetch::onResolved(std::vector<ResolvedAddress> found) {
  limit.stop();
  if (found.empty()) return fail(kNullRemoteAddress);
  addresses = std::move(found);
  phase = Phase::Connect;
  armLimit();
  tryNextAddress();
}

// Starts a connection to the next address; an attempt refused at once moves on to the one after.
void HttpClient::Fetch::tryNextAddress() {
  while (nextAddress < addresses.size()) {
    const ResolvedAddress& address = addresses[nextAddress++];
    sockaddr_storage storage{};
    if (address.sockaddrBytes.size() > sizeof storage) continue;
    std::memcpy(&storage, address.sockaddrBytes.data(), address.sockaddrBytes.size());
    if (address.family == AF_INET) {
      reinterpret_cast<sockaddr_in*>(&storage)->sin_port = htons(port);
    } else if (address.family == AF_INET6) {
      reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port = htons(port);
    } else {
      continue;
    }
    fd = ::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(socketErrorMessage(errno));
    const auto length = socklen_t(address.sockaddrBytes.size());
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&storage), length) == 0) {
      return onConnected();
    }
    if (errno == EINPROGRESS || errno == EINTR) {
      writable.setSocket(fd);
      writable.setEnabled(true);
      return;
    }
    closeSocket();
  }
  fail(std::string(kConnectionFailedMessage));
}

void HttpClient::Fetch::onWritable() {
  writable.setEnabled(false);
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
  if (error == 0) return onConnected();
  closeSocket();
  tryNextAddress();
}

void HttpClient::Fetch::onConnected() {
  limit.stop();
  if (const int error = sendAll(fd, request, client.m_timeOut); error != 0) {
    return fail(socketErrorMessage(error));
  }
  phase = Phase::Header;
  client.m_header.clear();
  client.m_total = 0;
  headerClock.start();
  lineClock.start();
  armLimit();
  readable.setSocket(fd);
  readable.setEnabled(true);
}

void HttpClient::Fetch::onReadable() {
  std::array<char, 16384> buffer;
  // A few reads per wake-up, so that a fast sender does not starve the other events.
  for (int reads = 0; reads < 8 && !outcome->done; ++reads) {
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n > 0) {
      consume(buffer.data(), std::size_t(n));
    } else if (n == 0) {
      return onClosed();
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      return;
    } else if (errno != EINTR) {
      // A reset is an error like any other, never the end of the body.
      return fail(socketErrorMessage(errno));
    }
  }
}

void HttpClient::Fetch::consume(const char* data, std::size_t size) {
  const HttpResponseStep step = response.feed({data, size});
  client.m_total = response.contentLength();
  if (step.headerLines > 0) lineClock.start();
  if (step.headerEnded) startBody();
  if (!step.body.empty()) {
    client.m_body.append(step.body.data(), qsizetype(step.body.size()));
    client.m_received += step.body.size();
  }
  if (step.error != HttpResponseError::None) {
    keepHeader();
    return fail(std::string(httpResponseErrorText(step.error)));
  }
  if (phase == Phase::Header && step.headerLines > 0) armHeaderLimit();
}

// The empty line: the header is complete and the body begins.
void HttpClient::Fetch::startBody() {
  keepHeader();
  phase = Phase::Body;
  client.m_body.clear();
  client.m_received = 0;
  armLimit();  // one limit for the whole body, counted from its start
}

void HttpClient::Fetch::keepHeader() {
  const std::string& header = response.header();
  client.m_header = QByteArray(header.data(), qsizetype(header.size()));
}

void HttpClient::Fetch::onClosed() {
  if (phase == Phase::Header) {
    // Closed before the header was complete: the answer ends here, with no body.
    response.close();
    keepHeader();
    client.m_body.clear();
    client.m_received = 0;
  }
  succeed();
}

void HttpClient::Fetch::onTimeOut() {
  switch (phase) {
    case Phase::Lookup:
      return fail(kLookupTimedOut);
    case Phase::Connect:
      return fail(kConnectionTimedOut);
    case Phase::Header:
      // The header as a whole is out of time. A line that has taken the greater part of it is
      // one that did not arrive; lines that kept coming, each in time, are a header too slow.
      return fail(lineClock.elapsed() * 2 > client.m_timeOut ? kReadlnAborted : kHeaderTimedOut);
    case Phase::Body:
      return fail(kCaptureAborted);
    case Phase::Ended:
      return;
  }
}

void HttpClient::Fetch::armLimit() {
  if (client.m_timeOut > 0) {
    limit.start(client.m_timeOut);
  } else {
    limit.stop();
  }
}

// Each header line has the limit of its own, and the header as a whole the same limit counted
// from its start: the line's limit is then never the nearer one once a line has arrived.
void HttpClient::Fetch::armHeaderLimit() {
  if (client.m_timeOut <= 0) return limit.stop();
  const qint64 left = std::max<qint64>(0, client.m_timeOut - headerClock.elapsed());
  limit.start(int(std::min<qint64>(left, client.m_timeOut)));
}

void HttpClient::Fetch::closeSocket() {
  // The notifiers let go of the descriptor before it is closed.
  readable.setEnabled(false);
  writable.setEnabled(false);
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void HttpClient::Fetch::finish() {
  limit.stop();
  closeSocket();
  phase = Phase::Ended;
}

void HttpClient::Fetch::succeed() {
  finish();
  outcome->done = true;
}

void HttpClient::Fetch::fail(const std::string& message) {
  finish();
  outcome->failed = true;
  outcome->error = message;
  outcome->done = true;
}

HttpClient::HttpClient(HandlerGuard& guard, QObject* parent)
    : QObject(parent), m_guard(guard), m_resolver(systemResolver()) {}

HttpClient::~HttpClient() {
  // A fetch still waiting is abandoned: its get() learns it through the shared outcome.
  if (m_fetch != nullptr) {
    m_fetch->outcome->abandoned = true;
    m_fetch->outcome->done = true;
  }
}

void HttpClient::setResolver(Resolver resolver) {
  m_resolver = resolver ? std::move(resolver) : systemResolver();
}

void HttpClient::get(const std::string& host, std::uint16_t port, const std::string& path) {
  if (m_busy) throw std::logic_error("HttpClient::get while a fetch is in progress");
  // Held here: this client may be destroyed while the fetch waits, the guard may not.
  const HandlerGuard& guard = m_guard;
  // The program is ending: no fetch starts any more.
  if (guard.applicationEndRequested()) throw FetchAbandoned(socketErrorMessage(ECONNABORTED));
  m_busy = true;
  m_fetch = std::make_unique<Fetch>(*this, requestText(host, port, path));
  const std::shared_ptr<Fetch::Outcome> outcome = m_fetch->outcome;
  try {
    emit aboutToSend();  // the counts still describe the previous fetch
    if (!outcome->done) m_fetch->start(host, port, m_resolver);
    // Not a QEventLoop: a quit of the application alone does not cut the fetch short; an end of
    // the program asked for meanwhile does.
    while (!outcome->done && !guard.applicationEndRequested()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  } catch (...) {
    if (!outcome->abandoned) {
      m_fetch.reset();
      m_busy = false;
    }
    throw;
  }
  if (outcome->abandoned) throw FetchAbandoned(socketErrorMessage(ECONNABORTED));
  m_fetch.reset();  // closes the connection of a fetch that is given up
  m_busy = false;
  // Ending: whatever the fetch brought, nobody is to write it any more.
  if (guard.applicationEndRequested()) throw FetchAbandoned(socketErrorMessage(ECONNABORTED));
  if (outcome->failed) {
    throw FetchError(outcome->fixedError != nullptr ? outcome->fixedError : outcome->error);
  }
}

}  // namespace twticker
