// The request of a fetch: its text and its sending.
#include "platform/http_request.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <string_view>

namespace twticker {

namespace {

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

}  // namespace twticker
