// The quote site's HTTP/1.0 server: non-blocking sockets on one thread, driven by poll().
#include "site/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace twticker::site {
namespace {

// Connections taken from the queue in one turn of the loop, so that the ones already taken get
// read between bursts of new ones.
constexpr std::size_t kAcceptBurst = 16;
// The kernel's queue of connections not yet taken is as long as the system allows: a crowd of
// new connections then costs a well-behaved client no dropped handshake and no second's retry.

[[noreturn]] void fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

std::string peerName(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = "?";
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

// Whether a connection waits in the listening socket's queue.
bool connectionQueued(int listenFd) {
  pollfd p{listenFd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

}  // namespace

struct Server::Connection {
  enum class State { Reading, Holding, Writing, Lingering, Closed };
  int fd = -1;
  std::string peer;
  State state = State::Reading;
  Clock::time_point accepted;
  Clock::time_point deadline;
  std::string received;
  Request request;  // while Holding
  std::string outgoing;
  std::size_t sent = 0;

  // Ends the connection: its descriptor goes back to the system and the turn drops the entry.
  void close() {
    ::close(fd);
    state = State::Closed;
  }
};

Server::Server(const ServerOptions& options, Handler handler, LineWriter logger,
               Readiness readiness)
    : m_options(options),
      m_handler(std::move(handler)),
      m_logger(std::move(logger)),
      m_readiness(std::move(readiness)) {
  sockaddr_in address{};
  if (options.listenFd >= 0) {
    adopt(options.listenFd, address);
  } else {
    listenOn(options, address);
  }
  m_port = ntohs(address.sin_port);
}

void Server::adopt(int fd, sockaddr_in& address) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) fail("the socket passed");
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  m_listenFd = fd;
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    fail("the socket passed");
  }
}

void Server::listenOn(const ServerOptions& options, sockaddr_in& address) {
  address.sin_family = AF_INET;
  address.sin_port = htons(options.port);
  if (inet_pton(AF_INET, options.bindAddress.c_str(), &address.sin_addr) != 1) {
    errno = EINVAL;
    fail("not an IPv4 address: " + options.bindAddress);
  }
  m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (m_listenFd < 0) fail("socket");
  const int on = 1;
  setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(m_listenFd, SOMAXCONN) != 0) {
    const int error = errno;
    close(m_listenFd);
    m_listenFd = -1;
    errno = error;
    fail("cannot listen on " + options.bindAddress + ":" + std::to_string(options.port));
  }
  socklen_t length = sizeof address;
  getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
}

Server::~Server() {
  for (Connection& c : m_connections) close(c.fd);
  if (m_listenFd >= 0) close(m_listenFd);
}

Server::End Server::run(int stopFd, int wakeFd) {
  std::vector<pollfd> fds;
  for (;;) {
    const int timeout = pollSet(stopFd, wakeFd, fds);
    if (poll(fds.data(), fds.size(), timeout) < 0) {
      if (errno == EINTR) continue;
      fail("poll");
    }
    const Clock::time_point now = Clock::now();
    if (fds[0].revents != 0) {
      // A held client gets the page as it stands rather than a closed connection.
      for (Connection& c : m_connections) {
        if (c.state == Connection::State::Holding) respond(c, &c.request);
      }
      return End::Stopped;
    }
    if (idleOver(now)) {
      acceptAll(now);  // a client already in the queue is served, not dropped with the exit
      if (m_connections.empty()) return End::Idle;
      continue;
    }
    // Connections accepted below come after the ones polled, so the indices still match.
    const std::size_t polled = m_connections.size();
    if (fds[1].revents & POLLIN) acceptAll(now);
    if (fds[2].revents != 0) wakeHeld(wakeFd);
    for (std::size_t i = 0; i < polled; ++i) serve(m_connections[i], fds[i + 3].revents, now);
    if (!m_connections.empty()) m_lastClient = Clock::now();
    std::erase_if(m_connections,
                  [](const Connection& c) { return c.state == Connection::State::Closed; });
  }
}

bool Server::idleOver(Clock::time_point now) const {
  return m_options.idleLimit.count() > 0 && m_connections.empty() &&
         now - m_lastClient >= m_options.idleLimit;
}

int Server::pollSet(int stopFd, int wakeFd, std::vector<pollfd>& fds) const {
  // A negative descriptor is left out by poll(), so the wake pipe's slot is always there.
  fds.assign({{stopFd, POLLIN, 0}, {m_listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}});
  // The listening socket is polled even when every place is taken: a new connection makes a
  // place (or is closed), so the queue never stands still behind held connections.
  Clock::time_point next = Clock::time_point::max();
  if (Clock::now() < m_acceptPausedUntil) {
    fds[1].events = 0;
    next = m_acceptPausedUntil;
  }
  for (const Connection& c : m_connections) {
    const bool writing = c.state == Connection::State::Writing;
    // A held connection only needs to hear that the client has gone (closed or reset).
    const bool holding = c.state == Connection::State::Holding;
    fds.push_back({c.fd, static_cast<short>(writing ? POLLOUT : holding ? POLLRDHUP : POLLIN), 0});
    next = std::min(next, c.deadline);
  }
  if (m_options.idleLimit.count() > 0 && m_connections.empty()) {
    next = std::min(next, m_lastClient + m_options.idleLimit);
  }
  if (next == Clock::time_point::max()) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void Server::serve(Connection& c, short events, Clock::time_point now) {
  // Dropped for a newer one in this turn: its descriptor may already be another connection's.
  if (c.state == Connection::State::Closed) return;
  if (c.state == Connection::State::Holding) {
    if ((events & POLLRDHUP) && !(events & (POLLHUP | POLLERR))) {
      // The client has shut its side for writing: it may still read (a half-close), and it
      // cannot be told from a close, so it gets its answer as it stands now.
      respond(c, &c.request);
    } else if (events & (POLLHUP | POLLERR)) {
      m_logger(c.peer + " \"" + printableFirstLine(c.received) +
               "\" - the client went away while its answer was held");
      c.close();
    } else if (now >= c.deadline) {
      respond(c, &c.request);
    }
    return;
  }
  if (events & (POLLIN | POLLHUP | POLLERR)) onReadable(c);
  if (c.state == Connection::State::Writing && (events & (POLLOUT | POLLERR))) onWritable(c);
  if (c.state != Connection::State::Closed && now >= c.deadline) {
    if (c.state == Connection::State::Reading) {
      m_logger(c.peer + " - no request within the time limit, dropped");
    }
    c.close();
  }
}

std::size_t Server::openConnections() const {
  return static_cast<std::size_t>(
      std::count_if(m_connections.begin(), m_connections.end(),
                    [](const Connection& c) { return c.state != Connection::State::Closed; }));
}

bool Server::dropOldestWaiting(std::string_view why) {
  auto oldestIn = [this](Connection::State state) {
    Connection* oldest = nullptr;
    for (Connection& c : m_connections) {
      if (c.state == state && (!oldest || c.accepted < oldest->accepted)) oldest = &c;
    }
    return oldest;
  };
  while (Connection* oldest = oldestIn(Connection::State::Reading)) {
    onReadable(*oldest);  // its request may have come since the last look
    if (oldest->state == Connection::State::Closed) return true;
    if (oldest->state == Connection::State::Reading) {
      m_logger(oldest->peer + " - " + std::string(why));
      oldest->close();
      return true;
    }
  }
  // An answered one that the client has not closed yet.
  if (Connection* oldest = oldestIn(Connection::State::Lingering)) {
    oldest->close();
    return true;
  }
  return false;
}

bool Server::atDescriptorLimit(Clock::time_point now) {
  if (!m_atDescriptorLimit) {
    m_logger(
        "at the limit of open descriptors: the oldest connections still sending their "
        "request give way");
    m_atDescriptorLimit = true;
  }
  if (dropOldestWaiting("no request yet, dropped at the descriptor limit")) return true;
  // Nothing to free: no busy loop on a queue that cannot be taken, and no stop for good.
  m_acceptPausedUntil = now + m_options.acceptPause;
  return false;
}

void Server::acceptAll(Clock::time_point now) {
  for (std::size_t taken = 0; taken < kAcceptBurst; ++taken) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    const int fd = accept4(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      const bool limit = errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
      // At the limit the call fails before it looks at the queue: only a connection really
      // waiting there has another give way, not the last one taken, its request still on its way.
      if (limit && connectionQueued(m_listenFd) && atDescriptorLimit(now)) continue;
      return;  // else EAGAIN, or a connection that went away before it was taken
    }
    if (m_atDescriptorLimit) {
      m_logger("below the limit of open descriptors again");
      m_atDescriptorLimit = false;
    }
    const bool full = openConnections() >= m_options.maxConnections;
    if (full && !dropOldestWaiting("no request yet, dropped for a new connection") &&
        !answerOldestHeld({})) {
      close(fd);  // every place taken by an answer on its way: this one waits no more
      continue;
    }
    m_lastClient = now;
    Connection c;
    c.fd = fd;
    c.peer = peerName(address);
    c.accepted = now;
    c.deadline = now + m_options.requestLimit;
    m_connections.push_back(std::move(c));
    // A client's request is usually there as soon as its connection is.
    onReadable(m_connections.back());
  }
}

bool Server::answerOldestHeld(std::string_view path) {
  Connection* oldest = nullptr;
  for (Connection& c : m_connections) {
    const bool held =
        c.state == Connection::State::Holding && (path.empty() || pathOf(c.request.target) == path);
    if (held && (!oldest || c.accepted < oldest->accepted)) oldest = &c;
  }
  if (!oldest) return false;
  respond(*oldest, &oldest->request);
  if (oldest->state == Connection::State::Lingering) {
    oldest->close();
  }
  return true;
}

void Server::makeHoldRoom(const Request& request) {
  const std::string_view path = pathOf(request.target);
  const auto held = std::count_if(m_connections.begin(), m_connections.end(), [&](auto& c) {
    return c.state == Connection::State::Holding && pathOf(c.request.target) == path;
  });
  if (static_cast<std::size_t>(held) >= m_options.maxHeldPerPath) answerOldestHeld(path);
}

void Server::onReadable(Connection& c) {
  char buffer[4096];
  const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n <= 0) {
    // The client went away (or, lingering, has read the answer and closed).
    if (c.state != Connection::State::Writing) {
      c.close();
    }
    return;
  }
  if (c.state != Connection::State::Reading) return;  // anything after the head is ignored
  c.received.append(buffer, static_cast<std::size_t>(n));
  answer(c);
}

void Server::wakeHeld(int wakeFd) {
  char drained[256];
  while (read(wakeFd, drained, sizeof drained) > 0) {
  }
  for (Connection& c : m_connections) {
    if (c.state != Connection::State::Holding) continue;
    bool ready = true;
    try {
      ready = m_readiness(c.request);
    } catch (const std::exception& e) {
      m_logger(c.peer + " - " + e.what());
    }
    if (ready) respond(c, &c.request);
  }
}

void Server::answer(Connection& c) {
  const ParsedHead head = parseHead(c.received);
  if (head.state == HeadState::Incomplete && c.received.size() <= m_options.maxHeadBytes) return;
  if (head.state != HeadState::Complete) return respond(c, nullptr);
  bool ready = true;
  try {
    ready = !m_readiness || m_readiness(head.request);
  } catch (const std::exception& e) {
    m_logger(c.peer + " - " + e.what());
  }
  if (ready) return respond(c, &head.request);
  makeHoldRoom(head.request);
  c.request = head.request;
  c.state = Connection::State::Holding;
  c.deadline = Clock::now() + m_options.holdLimit;
}

// Answers a complete request, or with 400 when there is none.
void Server::respond(Connection& c, const Request* request) {
  Response response;
  if (request) {
    try {
      response = m_handler(*request);
    } catch (const std::exception& e) {
      m_logger(c.peer + " - " + e.what());
      response = Response{500, "<html><body>Internal Server Error</body></html>\n", true};
    }
  } else {
    response = Response{400, "<html><body>Bad Request</body></html>\n", true};
  }
  m_logger(c.peer + " \"" + printableFirstLine(c.received) + "\" " +
           std::to_string(response.status) + " " + std::to_string(response.body.size()));
  c.outgoing = responseBytes(response);
  c.state = Connection::State::Writing;
  c.deadline = Clock::now() + m_options.requestLimit;
  onWritable(c);
}

void Server::onWritable(Connection& c) {
  while (c.sent < c.outgoing.size()) {
    const ssize_t n =
        send(c.fd, c.outgoing.data() + c.sent, c.outgoing.size() - c.sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    if (n < 0) {
      c.close();
      return;
    }
    c.sent += static_cast<std::size_t>(n);
  }
  // HTTP/1.0: the end of the connection ends the answer.
  shutdown(c.fd, SHUT_WR);
  c.state = Connection::State::Lingering;
  c.deadline = Clock::now() + m_options.lingerLimit;
}

}  // namespace twticker::site
