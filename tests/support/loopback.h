// Test helpers: plain loopback sockets to talk to quote-sim, every wait bounded, and the
// process's CPU time for the checks that a waiting server does not spin.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace twticker::sim::testing_support {

// A TCP connection to 127.0.0.1:port; throws std::runtime_error when refused.
int connectLoopback(std::uint16_t port);

void sendAll(int fd, std::string_view bytes);

// Everything the peer (a socket or a pipe) sends until it closes; throws std::runtime_error when it
// has not closed within `limit`.
std::string readUntilClosed(int fd, std::chrono::milliseconds limit);

// One request on a fresh connection and the whole answer.
std::string exchange(std::uint16_t port, std::string_view request,
                     std::chrono::milliseconds limit = std::chrono::seconds(10));

struct Answer {
  std::string head;  // status line and headers, up to and without the empty line
  std::string body;
};

Answer splitAnswer(const std::string& bytes);

// The process's CPU time (user and system) so far.
std::chrono::microseconds cpuTime();

}  // namespace twticker::sim::testing_support
