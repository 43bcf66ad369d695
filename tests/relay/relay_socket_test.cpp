// quote-relay with sockets passed by systemd (socket activation): one listening IPv4 TCP socket
// is served; a second socket, or one that does not listen, ends the relay at once with the reason
// instead of being taken silently.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/loopback.h"

namespace {

using namespace std::chrono_literals;
namespace support = twticker::sim::testing_support;

// A TCP socket on 127.0.0.1 and a port of the system's choice; listening or only bound.
int tcpSocket(bool listening, std::uint16_t* port = nullptr) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  if (listening) {
    EXPECT_EQ(listen(fd, 16), 0);
  }
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  if (port) *port = ntohs(address.sin_port);
  return fd;
}

struct Relay {
  pid_t pid = -1;
  int errors = -1;  // the read end of its stderr
};

// Starts the relay with `sockets` as descriptors 3, 4, ... and LISTEN_FDS/LISTEN_PID set as
// systemd sets them.
Relay startWithSockets(const std::vector<int>& sockets) {
  int pipeFds[2];
  EXPECT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDERR_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    // Moved above the range first, so that no socket is overwritten by another.
    std::vector<int> high;
    for (const int fd : sockets) high.push_back(fcntl(fd, F_DUPFD, 100));
    for (std::size_t i = 0; i < high.size(); ++i) dup2(high[i], 3 + static_cast<int>(i));
    setenv("LISTEN_FDS", std::to_string(sockets.size()).c_str(), 1);
    setenv("LISTEN_PID", std::to_string(getpid()).c_str(), 1);
    // Loopback only: no holiday list from the exchange.
    execl(QUOTE_RELAY_PATH, "quote-relay", "--upstream", "http://127.0.0.1:9", "--calendar-url", "",
          nullptr);
    _exit(127);
  }
  close(pipeFds[1]);
  return Relay{pid, pipeFds[0]};
}

// Everything the relay writes to stderr until it closes it (it has ended) or `limit` passes;
// a relay still running then is killed, so that no test waits for it for good.
std::string errorsUntilEnd(const Relay& relay, std::chrono::milliseconds limit) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{relay.errors, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
      kill(relay.pid, SIGKILL);
      return text + "(still running: killed)";
    }
    char buffer[4096];
    const ssize_t n = read(relay.errors, buffer, sizeof buffer);
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

struct SocketCase {
  const char* label;
  std::vector<bool> listening;  // one socket each
  const char* error;
};

TEST(RelaySockets, AnythingButOneListeningSocketEndsItWithTheReason) {
  const SocketCase cases[] = {
      {"two_listening_sockets", {true, true}, "more than one socket"},
      {"a_socket_that_does_not_listen", {false}, "not a listening IPv4 TCP socket"},
  };
  for (const SocketCase& c : cases) {
    std::vector<int> sockets;
    for (const bool listening : c.listening) sockets.push_back(tcpSocket(listening));
    const Relay relay = startWithSockets(sockets);
    for (const int fd : sockets) close(fd);
    const std::string errors = errorsUntilEnd(relay, 20s);
    int status = 0;
    ASSERT_EQ(waitpid(relay.pid, &status, 0), relay.pid) << c.label;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << c.label << ": " << status;
    EXPECT_NE(errors.find(c.error), std::string::npos) << c.label << ": " << errors;
    close(relay.errors);
  }
}

TEST(RelaySockets, OneListeningSocketIsServed) {
  std::uint16_t port = 0;
  const int fd = tcpSocket(true, &port);
  const Relay relay = startWithSockets({fd});
  close(fd);
  const std::string page =
      support::splitAnswer(support::exchange(port, "GET / HTTP/1.0\r\n\r\n", 20s)).body;
  EXPECT_NE(page.find("<html>"), std::string::npos) << page;
  kill(relay.pid, SIGTERM);
  const std::string errors = errorsUntilEnd(relay, 20s);
  int status = 0;
  ASSERT_EQ(waitpid(relay.pid, &status, 0), relay.pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << errors;
  EXPECT_NE(errors.find("the socket systemd passed (port " + std::to_string(port) + ")"),
            std::string::npos)
      << errors;
  close(relay.errors);
}

}  // namespace
