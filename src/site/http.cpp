// HTTP/1.0 request heads and answers.
#include "site/http.h"

#include "core/byte_text.h"

namespace twticker::site {
namespace {

// A malformed escape stays as it stands.
std::string percentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 &&
        hexDigitValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
      i += 2;
    } else {
      out += c == '+' ? ' ' : c;
    }
  }
  return out;
}

bool isToken(std::string_view word) {
  if (word.empty()) return false;
  for (const char c : word) {
    if (c <= ' ' || c >= 0x7F) return false;
  }
  return true;
}

}  // namespace

ParsedHead parseHead(std::string_view received) {
  std::size_t end = received.find("\r\n\r\n");
  if (end == std::string_view::npos) end = received.find("\n\n");
  if (end == std::string_view::npos) return {};
  std::string_view line = received.substr(0, received.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::size_t first = line.find(' ');
  const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos) return {HeadState::Bad, {}};
  Request request{std::string(line.substr(0, first)),
                  std::string(line.substr(first + 1, second - first - 1)),
                  std::string(line.substr(second + 1))};
  const bool wellFormed = isToken(request.method) && isToken(request.target) &&
                          request.target.front() == '/' && request.version.starts_with("HTTP/");
  if (!wellFormed) return {HeadState::Bad, {}};
  return {HeadState::Complete, std::move(request)};
}

std::string printableBytes(std::string_view bytes, HexCase hexCase) {
  const char* const hex = hexCase == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += hex[byte >> 4];
      out += hex[byte & 0x0F];
    }
  }
  return out;
}

std::string printableFirstLine(std::string_view received, std::size_t limit) {
  std::string_view line = received.substr(0, received.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return printableBytes(line.substr(0, limit));
}

std::string_view pathOf(std::string_view target) { return target.substr(0, target.find('?')); }

std::optional<std::string> queryValue(std::string_view target, std::string_view key) {
  const std::size_t question = target.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(question + 1);
  query = query.substr(0, query.find('#'));
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t eq = pair.find('=');
    if (percentDecode(pair.substr(0, eq)) == key) {
      return eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

std::string_view reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    default:
      return "Unknown";
  }
}

std::string responseBytes(const Response& response) {
  std::string bytes = "HTTP/1.0 " + std::to_string(response.status) + " " +
                      std::string(reasonPhrase(response.status)) + "\r\n";
  if (!response.software.empty()) {
    bytes += "Server: ";
    bytes += response.software;
    bytes += "\r\n";
  }
  bytes += response.dayRecord ? "Content-Type: text/plain; charset=us-ascii\r\n"
                              : "Content-Type: text/html; charset=big5\r\n";
  bytes += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  bytes += response.dayRecord && response.maxAgeSeconds > 0
               ? "Cache-Control: max-age=" + std::to_string(response.maxAgeSeconds) + "\r\n"
               : std::string("Cache-Control: no-cache\r\n");
  bytes += "Connection: close\r\n\r\n";
  if (response.withBody) bytes += response.body;
  return bytes;
}

}  // namespace twticker::site
