// The request of a fetch: its text and its sending, which does not dispatch events.
#pragma once

#include <cstdint>
#include <string>

namespace twticker {

// "GET path HTTP/1.0" with the Host header (the port unless 80, an IPv6 address in brackets).
std::string requestText(const std::string& host, std::uint16_t port, const std::string& path);

// Sends all of `data`. The request is small and the socket buffer takes it at once; should it
// not, this waits for the socket alone, up to `limitMs` (0: no limit). 0 or an errno.
int sendAll(int fd, const std::string& data, int limitMs);

}  // namespace twticker
