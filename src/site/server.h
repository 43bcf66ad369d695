// The quote site's HTTP/1.0 server, shared by quote-sim and quote-relay: one thread, poll(), one
// request per connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_writer.h"
#include "site/http.h"

struct pollfd;
struct sockaddr_in;

namespace twticker::site {

struct ServerOptions {
  std::string bindAddress = "127.0.0.1";  // IPv4
  std::uint16_t port = 0;                 // 0: the system picks a free one
  // A socket already listening (one that systemd passed); when set, the server takes it over
  // and neither binds nor listens itself.
  int listenFd = -1;
  // When not zero, run() returns once no connection has come for this long and none is open.
  std::chrono::milliseconds idleLimit{0};
  // A connection that has not sent a whole request head by then is dropped: a few seconds, so
  // that clients that trickle or send nothing cannot keep the places.
  std::chrono::milliseconds requestLimit{3000};
  // After the answer the server stops sending and reads until the client closes, at most this
  // long, so that a close never cuts the answer short with a reset.
  std::chrono::milliseconds lingerLimit{2000};
  std::size_t maxHeadBytes = 8192;
  // When every place is taken, the connection that has waited longest for its request gives
  // way to a new one.
  std::size_t maxConnections = 64;
  // At the process's descriptor limit the oldest connection still sending its request gives way;
  // with none, no connection is accepted for this long.
  std::chrono::milliseconds acceptPause{100};
  // A request the readiness check holds back is answered at the latest after this long.
  std::chrono::milliseconds holdLimit{3000};
  // Requests held at once for one path (one purpose: the quote page, the home page); one more
  // has the oldest of them answered at once, so that a flood of held requests keeps places
  // free for everyone else.
  std::size_t maxHeldPerPath = 16;
};

using Handler = std::function<Response(const Request&)>;
// One line per request: peer, request line, status and body length.
// Whether a request can be answered now; one held back is asked again whenever the wake pipe
// becomes readable, and answered anyway at the hold limit.
using Readiness = std::function<bool(const Request&)>;

class Server {
 public:
  // Binds and listens, or takes over `options.listenFd`; throws std::system_error when it cannot.
  Server(const ServerOptions& options, Handler handler, LineWriter logger,
         Readiness readiness = nullptr);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  std::uint16_t port() const { return m_port; }

  enum class End { Stopped, Idle };

  // Serves until `stopFd` becomes readable (or reaches its end), or until the idle limit has
  // passed with no connection open or waiting to be taken; then answers the held requests as
  // they stand and closes every connection. Bytes on `wakeFd` (when not -1) are read and dropped,
  // and the held requests asked again.
  End run(int stopFd, int wakeFd = -1);

 private:
  using Clock = std::chrono::steady_clock;
  struct Connection;
  void adopt(int fd, sockaddr_in& address);
  void listenOn(const ServerOptions& options, sockaddr_in& address);
  // Fills the poll set (the stop pipe, the listening socket, the connections) and returns the
  // milliseconds to the nearest deadline, -1 for none.
  int pollSet(int stopFd, int wakeFd, std::vector<pollfd>& fds) const;
  // Whether the idle limit has passed with no connection open.
  bool idleOver(Clock::time_point now) const;
  void serve(Connection& c, short events, Clock::time_point now);
  void acceptAll(Clock::time_point now);
  // Closes the connection that has waited longest for its request (or, with none, one that
  // has had its answer); false when there is none of either.
  bool dropOldestWaiting(std::string_view why);
  // Answers the held request that has waited longest (with what the handler has now) and lets
  // its connection go when the answer went out whole; false when none is held.
  bool answerOldestHeld(std::string_view path);
  // Gives a request about to be held a place among those of its path.
  void makeHoldRoom(const Request& request);
  std::size_t openConnections() const;
  // At the limit of open descriptors: frees one if it can (true), else pauses accepting.
  bool atDescriptorLimit(Clock::time_point now);
  void onReadable(Connection& c);
  void onWritable(Connection& c);
  void answer(Connection& c);
  void respond(Connection& c, const Request* request);
  void wakeHeld(int wakeFd);

  ServerOptions m_options;
  Handler m_handler;
  LineWriter m_logger;
  Readiness m_readiness;
  int m_listenFd = -1;
  std::uint16_t m_port = 0;
  std::vector<Connection> m_connections;
  // The last moment a connection arrived or was open: the idle time counts from there, so that a
  // client whose answer was held long is not followed at once by the idle exit.
  Clock::time_point m_lastClient = Clock::now();
  Clock::time_point m_acceptPausedUntil{};
  bool m_atDescriptorLimit = false;
};

}  // namespace twticker::site
