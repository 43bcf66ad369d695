// HTTP/1.0 as the quote site speaks it: the request head it reads and the answer it writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace twticker::site {

struct Request {
  std::string method;
  std::string target;   // path with its query, as sent
  std::string version;  // "HTTP/1.0", "HTTP/1.1", ...
};

enum class HeadState { Incomplete, Complete, Bad };

struct ParsedHead {
  HeadState state = HeadState::Incomplete;
  Request request;  // set when Complete
};

// Reads the request head from the bytes received so far. The head ends with an empty line
// (CRLF or bare LF line ends); only the request line is looked at.
ParsedHead parseHead(std::string_view received);

// Bytes outside printable ASCII (control characters, DEL, 0x80 and up) and the backslash as
// "\xNN", so that no received text can end a log line or send the terminal an escape.
enum class HexCase { Lower, Upper };
std::string printableBytes(std::string_view bytes, HexCase hexCase = HexCase::Lower);

// The first line of what was received, at most `limit` bytes of it, as printableBytes() shows it.
std::string printableFirstLine(std::string_view received, std::size_t limit = 200);

// The value of `key` in the target's query, percent-decoded ('+' is a blank); none when the
// query has no such key.
std::optional<std::string> queryValue(std::string_view target, std::string_view key);

// The target's path: everything before "?".
std::string_view pathOf(std::string_view target);

struct Response {
  int status = 200;
  std::string body;             // Big5 HTML
  bool withBody = true;         // false for HEAD
  std::string_view software{};  // the Server header; none when empty
  // A day record (page_form/day_record.h) is ASCII text that may be kept this many seconds;
  // a page is Big5 HTML that may not.
  bool dayRecord = false;
  int maxAgeSeconds = 0;
};

std::string_view reasonPhrase(int status);

// Status line, headers (Server when the response names its software, Content-Type text/html;
// charset=big5 or a day record's text/plain, Content-Length, Cache-Control, Connection: close)
// and body, as sent before the server closes the
// connection.
std::string responseBytes(const Response& response);

}  // namespace twticker::site
