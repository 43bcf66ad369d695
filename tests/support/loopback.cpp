// Test helpers: plain loopback sockets to talk to quote-sim.
#include "support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace twticker::sim::testing_support {

// Opens, writes and reads blocking client sockets, and exchange chains these steps for one request
// on one connection. Failed socket calls and missed deadlines become std::runtime_error. The
// caller owns the descriptor that connectLoopback returns, while exchange closes its own on
// success and on failure. cpuTime is separate and covers the whole process, including a server
// running on another of its threads.
int connectLoopback(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    throw std::runtime_error("connect to 127.0.0.1:" + std::to_string(port) + " failed");
  }
  return fd;
}

void sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test program. send may take part of the bytes, so the loop goes on with the
    // rest.
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("send failed");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string readUntilClosed(int fd, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string received;
  for (;;) {
    // Worked out anew in each round, so a peer that sends a little at a time cannot stretch the
    // limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) == 0) {
      throw std::runtime_error("the server did not close the connection in time");
    }
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("read failed");
    // Zero bytes from read is the peer's close, the one normal way out of the loop.
    if (n == 0) return received;
    received.append(buffer, static_cast<std::size_t>(n));
  }
}

std::string exchange(std::uint16_t port, std::string_view request,
                     std::chrono::milliseconds limit) {
  const int fd = connectLoopback(port);
  try {
    sendAll(fd, request);
    std::string answer = readUntilClosed(fd, limit);
    close(fd);
    return answer;
  } catch (...) {
    close(fd);
    throw;
  }
}

Answer splitAnswer(const std::string& bytes) {
  const std::size_t end = bytes.find("\r\n\r\n");
  // Without an empty line everything counts as head and the body is empty. Otherwise the four
  // separator bytes belong to neither part.
  if (end == std::string::npos) return {bytes, {}};
  return {bytes.substr(0, end), bytes.substr(end + 4)};
}

std::chrono::microseconds cpuTime() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  // The microsecond parts may add up to more than a second: 1.7 s and 0.6 s give 1 s plus 1300000
  // us, which is 2.3 s.
  return std::chrono::seconds(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         std::chrono::microseconds(r.ru_utime.tv_usec + r.ru_stime.tv_usec);
}

}  // namespace twticker::sim::testing_support
