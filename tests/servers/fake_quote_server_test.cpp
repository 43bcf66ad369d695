// The scripted quote server's own promise that timed tests rest on: a pause never ends early.
#include "servers/fake_quote_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace twticker::test {
namespace {

using Clock = std::chrono::steady_clock;

// Bound of every wait of the client side; far beyond any pause here.
constexpr int kReadLimitMs = 10000;

// A request on a fresh connection; the time from just before it is sent until the answer's first
// byte arrives, or a negative time when no byte came.
Clock::duration timeToFirstByte(std::uint16_t port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Clock::duration elapsed = Clock::duration(-1);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const auto sent = Clock::now();
    pollfd p{fd, POLLIN, 0};
    char byte = 0;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size()) &&
        ::poll(&p, 1, kReadLimitMs) == 1 && ::recv(fd, &byte, 1, 0) == 1) {
      elapsed = Clock::now() - sent;
    }
  }
  if (fd >= 0) ::close(fd);
  return elapsed;
}

// The pause starts only once the request is in, so the client waits at least as long; short pauses
// show a pause cut to whole milliseconds at once.
TEST(FakeQuoteServerTest, APauseNeverEndsEarly) {
  FakeQuoteServer server;
  for (const int ms : {1, 2, 3, 5, 7, 10, 15, 30, 50, 100}) {
    const std::string path = "/pause" + std::to_string(ms);
    server.route(path, Answer().pause(ms).send("x"));
    for (int round = 0; round < 5; ++round) {
      const auto waited = timeToFirstByte(server.port(), "GET " + path + " HTTP/1.0\r\n\r\n");
      ASSERT_GE(waited.count(), 0) << "no answer to " << path;
      EXPECT_GE(waited, std::chrono::milliseconds(ms))
          << std::chrono::duration<double, std::milli>(waited).count() << " ms for a pause of "
          << ms << " ms";
    }
  }
}

}  // namespace
}  // namespace twticker::test
