// The blocking HTTP/1.0 fetch: a non-blocking socket serviced by the event loop, waited on by
// dispatching events until the server has closed the connection.
#include "platform/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

namespace twticker {

namespace {

constexpr const char* kNullRemoteAddress = "Null Remote Address";
constexpr const char* kLookupTimedOut = "Host Lookup Timed Out";
constexpr const char* kConnectionTimedOut = "Connection Timed out";
constexpr const char* kConnectionFailed = "Connection Failed";
constexpr const char* kReadlnAborted = "Socket readln aborted";
constexpr const char* kCaptureAborted = "Socket capture aborted";

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on chains of string additions.
std::string hostField(const std::string& host, std::uint16_t port) {
  const bool literal = host.find(':') != std::string::npos;  // an IPv6 address
  std::string field;
  if (literal) field.append("[");
  field.append(host);
  if (literal) field.append("]");
  if (port != 80) field.append(":").append(std::to_string(port));
  return field;
}

}  // namespace

std::string requestText(const std::string& host, std::uint16_t port, const std::string& path) {
  std::string request("GET ");
  request.append(path.empty() ? std::string_view("/") : std::string_view(path));
  request.append(" HTTP/1.0\r\nHost: ").append(hostField(host, port));
  request.append("\r\nAccept: */*\r\nUser-Agent: twticker\r\n\r\n");
  return request;
}

namespace {

// Sends all of `data`. Sending does not dispatch events: the request is small and the socket
// buffer takes it at once; should it not, this waits for the socket alone. 0 or an errno.
int sendAll(int fd, const std::string& data, int limitMs) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n >= 0) {
      sent += std::size_t(n);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd p{fd, POLLOUT, 0};
      const int r = ::poll(&p, 1, limitMs > 0 ? limitMs : -1);
      if (r == 0) return ETIMEDOUT;
      if (r < 0 && errno != EINTR) return errno;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

// The announced body length of a "Content-Length:" header line; 0 when it cannot be read.
std::uint64_t contentLength(const QByteArray& line, bool& isContentLength) {
  static const QByteArray kName("content-length:");
  isContentLength = line.size() >= kName.size() && line.left(kName.size()).toLower() == kName;
  if (!isContentLength) return 0;
  bool ok = false;
  const qulonglong value = line.mid(kName.size()).trimmed().toULongLong(&ok);
  return ok ? value : 0;
}

}  // namespace

// One fetch in flight. Every step runs from the event loop, at whatever level it is running, so a
// fetch whose data arrives while another handler waits moves on meanwhile.
struct HttpClient::Fetch {
  // Shared with the waiting get(), so that it learns of the end even when the client is gone.
  struct Outcome {
    bool done = false;
    bool failed = false;
    bool abandoned = false;
    std::string error;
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
  void takeHeaderLine();
  void onClosed();
  void onTimeOut();
  void armLimit();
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
  QByteArray line;  // the header line being read
  QSocketNotifier readable{QSocketNotifier::Read};
  QSocketNotifier writable{QSocketNotifier::Write};
  QTimer limit;
};

HttpClient::Fetch::Fetch(HttpClient& owner, std::string requestBytes)
    : client(owner), request(std::move(requestBytes)) {
  limit.setSingleShot(true);
  limit.setTimerType(Qt::PreciseTimer);
  QObject::connect(&limit, &QTimer::timeout, &limit, [this] { onTimeOut(); });
  QObject::connect(&readable, &QSocketNotifier::activated, &readable, [this] { onReadable(); });
  QObject::connect(&writable, &QSocketNotifier::activated, &writable, [this] { onWritable(); });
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
    onResolved(std::move(found));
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
  fail(kConnectionFailed);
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
  line.clear();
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
  while (phase == Phase::Header && size > 0) {
    const auto* newline = static_cast<const char*>(std::memchr(data, '\n', size));
    if (newline == nullptr) {
      line.append(data, qsizetype(size));
      return;
    }
    const std::size_t taken = std::size_t(newline - data) + 1;
    line.append(data, qsizetype(taken - 1));
    data += taken;
    size -= taken;
    takeHeaderLine();
  }
  if (phase == Phase::Body && size > 0) {
    client.m_body.append(data, qsizetype(size));
    client.m_received += size;
  }
}

// One complete header line; the empty line ends the header and starts the body.
void HttpClient::Fetch::takeHeaderLine() {
  if (line.endsWith('\r')) line.chop(1);
  if (line.isEmpty()) {
    phase = Phase::Body;
    client.m_body.clear();
    client.m_received = 0;
    armLimit();  // one limit for the whole body, counted from its start
    return;
  }
  bool isContentLength = false;
  const std::uint64_t announced = contentLength(line, isContentLength);
  if (isContentLength) client.m_total = announced;
  client.m_header.append(line).append("\r\n");
  line.clear();
  armLimit();  // each header line has a limit of its own
}

void HttpClient::Fetch::onClosed() {
  if (phase == Phase::Header) {
    // Closed before the header was complete: the answer ends here, with no body.
    if (!line.isEmpty()) client.m_header.append(line);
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
      return fail(kReadlnAborted);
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

HttpClient::HttpClient(QObject* parent) : QObject(parent), m_resolver(systemResolver()) {}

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
  m_busy = true;
  m_fetch = std::make_unique<Fetch>(*this, requestText(host, port, path));
  const std::shared_ptr<Fetch::Outcome> outcome = m_fetch->outcome;
  try {
    emit aboutToSend();  // the counts still describe the previous fetch
    if (!outcome->done) m_fetch->start(host, port, m_resolver);
    // Not a QEventLoop: a quit of the application must not cut the fetch short.
    while (!outcome->done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  } catch (...) {
    if (!outcome->abandoned) {
      m_fetch.reset();
      m_busy = false;
    }
    throw;
  }
  if (outcome->abandoned) throw FetchError(socketErrorMessage(ECONNABORTED));
  m_fetch.reset();
  m_busy = false;
  if (outcome->failed) throw FetchError(outcome->error);
}

}  // namespace twticker
