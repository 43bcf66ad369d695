// A scripted quote server on 127.0.0.1 for tests, and two listeners that misbehave at connect.
//
// FakeQuoteServer listens on an ephemeral loopback port and serves every connection on a thread of
// its own: it reads the request up to its empty line, records it, picks the answer routed to the
// request's path (or the default answer) and plays that answer's steps. After the last step it
// closes the connection cleanly. The destructor ends every connection at once, stalled ones too.
//
//   FakeQuoteServer server;
//   server.route("/q/q?s=2330", Answer::response(200, page));
//   server.route("/slow", Answer().pause(2000).then(Answer::response(200, page)));
//   client.get("127.0.0.1", server.port(), "/q/q?s=2330");
//
// It is plain C++ on POSIX sockets; no Qt.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace twticker::test {

// What the server does after it has read a request: steps played in order, then a clean close.
class Answer {
 public:
  struct Step {
    enum class Kind { Send, Pause, Stall, Reset, Repeat };
    Kind kind = Kind::Send;
    std::string bytes;  // Send, Repeat
    int ms = 0;         // Pause; Repeat: the pause between two sendings
  };

  // Sends raw bytes as they are (Big5 included).
  Answer& send(std::string bytes);
  // Waits before the next step.
  Answer& pause(int ms);
  // Sends nothing more and keeps the connection open until the server shuts down.
  Answer& stall();
  // Aborts the connection with a reset (SO_LINGER 0, then close) instead of a clean close.
  Answer& reset();
  // Appends the steps of another answer.
  Answer& then(const Answer& more);
  // Sends `bytes` again and again, `intervalMs` apart (0: at full speed), until the client goes
  // away or the server shuts down.
  Answer& repeat(std::string bytes, int intervalMs = 0);

  const std::vector<Step>& steps() const { return m_steps; }

  // "HTTP/1.0 <status> <reason>", the headers, a Content-Length of the body unless the headers
  // hold one, the empty line. `headers` are whole lines without their line end.
  static std::string head(int status, std::size_t bodyLength,
                          const std::vector<std::string>& headers = {});
  // A complete answer: head and body in one piece.
  static Answer response(int status, const std::string& body,
                         const std::vector<std::string>& headers = {});
  // Status 404 with a small HTML page as its body.
  static Answer notFound();
  // The header, then the body in pieces with a pause before each piece after the first.
  static Answer inPieces(const std::vector<std::string>& pieces, int pauseMs);

  // Hostile servers. A status line, then one header line that never ends, at full speed.
  static Answer endlessHeaderLine();
  // A status line, then short header lines without end, at full speed.
  static Answer endlessHeaderLines();
  // A status line, then a short header line every `intervalMs`, forever.
  static Answer headerLineEvery(int intervalMs);
  // A complete header, then body bytes without end, at full speed.
  static Answer endlessBody();

 private:
  std::vector<Step> m_steps;
};

class FakeQuoteServer {
 public:
  FakeQuoteServer();  // listening on 127.0.0.1 at an ephemeral port
  // Listening on 127.0.0.1 at `port`, as a server that comes back where it was.
  explicit FakeQuoteServer(std::uint16_t port);
  ~FakeQuoteServer();
  FakeQuoteServer(const FakeQuoteServer&) = delete;
  FakeQuoteServer& operator=(const FakeQuoteServer&) = delete;

  std::uint16_t port() const { return m_port; }

  // The answer to a request whose target is exactly `path` ("/q/q?s=2330", "/").
  void route(const std::string& path, Answer answer);
  // The answer to every other path; at first a 404 page.
  void setDefault(Answer answer);

  // Every request read so far, raw bytes up to and including its empty line, in arrival order.
  std::vector<std::string> requests() const;
  // Off: requests are no longer kept (a long run would otherwise grow by every one of them).
  void keepRequests(bool keep) { m_keepRequests = keep; }
  // Connections accepted so far, whether or not a request came on them.
  int connections() const { return m_connections.load(); }

 private:
  void acceptLoop();
  void serve(int fd);
  bool readRequest(int fd, std::string& request);
  bool play(int fd, const Answer& answer);
  Answer answerFor(const std::string& request) const;

  int m_listenFd = -1;
  int m_wake[2] = {-1, -1};  // written once at shutdown; every wait also watches it
  std::uint16_t m_port = 0;
  std::atomic<int> m_connections{0};
  std::atomic<bool> m_keepRequests{true};
  mutable std::mutex m_mutex;
  std::map<std::string, Answer> m_routes;
  Answer m_default;
  std::vector<std::string> m_requests;
  // One thread per connection while it is served; finished ones are joined at the next accept,
  // so that a long run (the soak benchmark) keeps no thread per finished connection.
  struct Connection {
    std::thread thread;
    std::atomic<bool> finished{false};
  };
  std::vector<std::unique_ptr<Connection>> m_threads;
  std::thread m_acceptor;
};

// A loopback port that refuses connections: bound, never listening (held until destruction).
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  std::uint16_t port() const { return m_port; }

 private:
  int m_fd = -1;
  std::uint16_t m_port = 0;
};

// A loopback listener whose backlog is full: listen(fd, 0), never accepting, filled by
// connections of its own. A further connection attempt gets no answer, so it times out.
class FullBacklogListener {
 public:
  FullBacklogListener();
  ~FullBacklogListener();
  FullBacklogListener(const FullBacklogListener&) = delete;
  FullBacklogListener& operator=(const FullBacklogListener&) = delete;
  std::uint16_t port() const { return m_port; }

 private:
  int m_fd = -1;
  std::vector<int> m_fillers;
  std::uint16_t m_port = 0;
};

}  // namespace twticker::test
