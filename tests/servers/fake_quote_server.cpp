// The scripted quote server for tests and the listeners that refuse or never answer a connect.
#include "servers/fake_quote_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace twticker::test {

namespace {

enum class Wait { Ready, TimedOut, ShutDown };

// Waits for `events` on `fd` (or for nothing when fd < 0) up to `ms` (-1: no limit), watching the
// wake pipe at the same time. A wait with a limit never ends before it: what is left is rounded up
// to whole milliseconds, and a poll that wakes early waits again for the rest.
Wait waitFor(int wakeFd, int fd, short events, int ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {fd, events, 0}};
    int timeout = -1;
    if (ms >= 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      timeout = left.count() > 0 ? int(left.count()) : 0;
    }
    const int r = ::poll(fds, fd >= 0 ? 2 : 1, timeout);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || fds[0].revents != 0) return Wait::ShutDown;
    if (r == 0 && Clock::now() < deadline) continue;
    if (r == 0) return Wait::TimedOut;
    return Wait::Ready;
  }
}

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A loopback TCP socket bound to `port` (0: an ephemeral one); the port is stored in `port`.
int boundSocket(std::uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  const int reuse = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address = loopback(port);
  socklen_t size = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    throw std::runtime_error("bind failed");
  }
  port = ntohs(address.sin_port);
  return fd;
}

std::string reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

Answer& Answer::send(std::string bytes) {
  m_steps.push_back({Step::Kind::Send, std::move(bytes), 0});
  return *this;
}

Answer& Answer::pause(int ms) {
  m_steps.push_back({Step::Kind::Pause, {}, ms});
  return *this;
}

Answer& Answer::stall() {
  m_steps.push_back({Step::Kind::Stall, {}, 0});
  return *this;
}

Answer& Answer::reset() {
  m_steps.push_back({Step::Kind::Reset, {}, 0});
  return *this;
}

Answer& Answer::repeat(std::string bytes, int intervalMs) {
  m_steps.push_back({Step::Kind::Repeat, std::move(bytes), intervalMs});
  return *this;
}

Answer& Answer::then(const Answer& more) {
  m_steps.insert(m_steps.end(), more.m_steps.begin(), more.m_steps.end());
  return *this;
}

std::string Answer::head(int status, std::size_t bodyLength,
                         const std::vector<std::string>& headers) {
  std::string text = "HTTP/1.0 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
  bool hasLength = false;
  for (const std::string& header : headers) {
    hasLength = hasLength || startsWithNoCase(header, "content-length:");
    text += header + "\r\n";
  }
  if (!hasLength) text += "Content-Length: " + std::to_string(bodyLength) + "\r\n";
  return text + "\r\n";
}

Answer Answer::response(int status, const std::string& body,
                        const std::vector<std::string>& headers) {
  return Answer().send(head(status, body.size(), headers) + body);
}

Answer Answer::notFound() {
  return response(404,
                  "<html><head><title>404 Not Found</title></head>"
                  "<body><h1>Not Found</h1></body></html>",
                  {"Content-Type: text/html"});
}

Answer Answer::inPieces(const std::vector<std::string>& pieces, int pauseMs) {
  std::size_t length = 0;
  for (const std::string& piece : pieces) length += piece.size();
  Answer answer;
  answer.send(head(200, length));
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) answer.pause(pauseMs);
    answer.send(pieces[i]);
  }
  return answer;
}

Answer Answer::endlessHeaderLine() {
  return Answer().send("HTTP/1.0 200 OK\r\nX-Endless: ").repeat(std::string(4096, 'a'));
}

Answer Answer::endlessHeaderLines() {
  return Answer().send("HTTP/1.0 200 OK\r\n").repeat("X-Again: and again\r\n");
}

Answer Answer::headerLineEvery(int intervalMs) {
  return Answer().send("HTTP/1.0 200 OK\r\n").repeat("X: 1\r\n", intervalMs);
}

Answer Answer::endlessBody() {
  return Answer()
      .send("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n")
      .repeat(std::string(65536, 'b'));
}

FakeQuoteServer::FakeQuoteServer() : FakeQuoteServer(0) {}

FakeQuoteServer::FakeQuoteServer(std::uint16_t port) : m_default(Answer::notFound()) {
  m_port = port;
  if (::pipe2(m_wake, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  m_listenFd = boundSocket(m_port);
  if (::listen(m_listenFd, 64) != 0) throw std::runtime_error("listen failed");
  m_acceptor = std::thread([this] { acceptLoop(); });
}

FakeQuoteServer::~FakeQuoteServer() {
  // One byte in the wake pipe ends every wait of every thread, stalled connections included.
  [[maybe_unused]] const ssize_t written = ::write(m_wake[1], "x", 1);
  m_acceptor.join();
  for (const std::unique_ptr<Connection>& connection : m_threads) connection->thread.join();
  ::close(m_listenFd);
  ::close(m_wake[0]);
  ::close(m_wake[1]);
}

void FakeQuoteServer::route(const std::string& path, Answer answer) {
  const std::lock_guard lock(m_mutex);
  m_routes[path] = std::move(answer);
}

void FakeQuoteServer::setDefault(Answer answer) {
  const std::lock_guard lock(m_mutex);
  m_default = std::move(answer);
}

std::vector<std::string> FakeQuoteServer::requests() const {
  const std::lock_guard lock(m_mutex);
  return m_requests;
}

void FakeQuoteServer::acceptLoop() {
  while (waitFor(m_wake[0], m_listenFd, POLLIN, -1) == Wait::Ready) {
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) continue;
    ++m_connections;
    std::erase_if(m_threads, [](const std::unique_ptr<Connection>& connection) {
      if (!connection->finished) return false;
      connection->thread.join();
      return true;
    });
    auto connection = std::make_unique<Connection>();
    Connection* served = connection.get();
    served->thread = std::thread([this, fd, served] {
      serve(fd);
      served->finished = true;
    });
    m_threads.push_back(std::move(connection));
  }
}

void FakeQuoteServer::serve(int fd) {
  std::string request;
  bool open = true;
  if (readRequest(fd, request)) {
    if (m_keepRequests) {
      const std::lock_guard lock(m_mutex);
      m_requests.push_back(request);
    }
    open = play(fd, answerFor(request));
  }
  if (open) ::close(fd);
}

bool FakeQuoteServer::readRequest(int fd, std::string& request) {
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    if (waitFor(m_wake[0], fd, POLLIN, -1) != Wait::Ready) return false;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return false;
    if (n > 0) request.append(buffer, std::size_t(n));
  }
  return true;
}

namespace {

// Sends all of `bytes`; false when the client went away or the server shuts down.
bool sendAll(int wakeFd, int fd, const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    if (waitFor(wakeFd, fd, POLLOUT, -1) != Wait::Ready) return false;
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (n > 0) sent += std::size_t(n);
  }
  return true;
}

}  // namespace

// Plays the steps; false when the connection is already gone (reset).
bool FakeQuoteServer::play(int fd, const Answer& answer) {
  for (const Answer::Step& step : answer.steps()) {
    switch (step.kind) {
      case Answer::Step::Kind::Send:
        if (!sendAll(m_wake[0], fd, step.bytes)) return true;
        break;
      case Answer::Step::Kind::Repeat:
        while (sendAll(m_wake[0], fd, step.bytes)) {
          if (step.ms > 0 && waitFor(m_wake[0], -1, 0, step.ms) == Wait::ShutDown) break;
        }
        return true;
      case Answer::Step::Kind::Pause:
        if (waitFor(m_wake[0], -1, 0, step.ms) == Wait::ShutDown) return true;
        break;
      case Answer::Step::Kind::Stall:
        waitFor(m_wake[0], -1, 0, -1);
        return true;
      case Answer::Step::Kind::Reset: {
        const linger abort{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        ::close(fd);
        return false;
      }
    }
  }
  return true;
}

Answer FakeQuoteServer::answerFor(const std::string& request) const {
  // The target is the second word of the request line.
  const std::size_t start = request.find(' ');
  const std::size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
  const std::string target =
      end == std::string::npos ? "" : request.substr(start + 1, end - start - 1);
  const std::lock_guard lock(m_mutex);
  const auto found = m_routes.find(target);
  return found != m_routes.end() ? found->second : m_default;
}

RefusingPort::RefusingPort() { m_fd = boundSocket(m_port); }

RefusingPort::~RefusingPort() { ::close(m_fd); }

FullBacklogListener::FullBacklogListener() {
  m_fd = boundSocket(m_port);
  if (::listen(m_fd, 0) != 0) throw std::runtime_error("listen failed");
  // The first filler completes its handshake and fills the queue; the second makes sure of it.
  for (int i = 0; i < 2; ++i) {
    const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (filler < 0) throw std::runtime_error("socket failed");
    m_fillers.push_back(filler);
    const sockaddr_in address = loopback(m_port);
    ::connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (i == 0) {
      pollfd p{filler, POLLOUT, 0};
      ::poll(&p, 1, 2000);
    }
  }
}

FullBacklogListener::~FullBacklogListener() {
  for (const int filler : m_fillers) ::close(filler);
  ::close(m_fd);
}

}  // namespace twticker::test
