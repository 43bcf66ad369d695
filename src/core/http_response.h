// The HTTP response as the fetch reads it: an incremental parser of the status line, the header
// lines and the body, bounded in every size a server can drive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace twticker {

// A header line longer than this is no line a quote site sends (nginx's large header buffer).
inline constexpr std::size_t kMaxHeaderLine = 8 * 1024;
// All header lines together, line ends included (eight full lines).
inline constexpr std::size_t kMaxHeaderSize = 64 * 1024;
// A quote page is some 20 KiB and the home page less: 8 MiB is far beyond any real answer.
inline constexpr std::size_t kMaxBodySize = 8 * 1024 * 1024;

// The messages of a response past one of the caps.
inline constexpr const char* kHeaderLineTooLong = "Response header line too long";
inline constexpr const char* kHeaderTooLarge = "Response header too large";
inline constexpr const char* kResponseTooLarge = "Response too large";

enum class HttpResponseError { None, HeaderLineTooLong, HeaderTooLarge, ResponseTooLarge };

// The message of an error; empty for None.
std::string_view httpResponseErrorText(HttpResponseError error);

// What one piece of input did.
struct HttpResponseStep {
  std::size_t headerLines = 0;  // header lines completed by this piece (the empty line included)
  bool headerEnded = false;     // the empty line that ends the header came in this piece
  std::string_view body;        // the body bytes of this piece: a view into the piece
  HttpResponseError error = HttpResponseError::None;
};

// Reads one response from the bytes as they arrive. CRLF and a bare LF both end a header line;
// the empty line ends the header and every later byte is body, up to the close. A Content-Length
// header is noted (the last one counts) but does not end the body. The body itself is not kept:
// each step hands its bytes to the caller, and the parser counts them against the cap.
class HttpResponseParser {
 public:
  enum class Phase { Header, Body, Failed };

  HttpResponseStep feed(std::string_view piece);

  // The server has closed the connection: a header line cut short is kept as it stands.
  void close();

  Phase phase() const { return m_phase; }
  HttpResponseError error() const { return m_error; }
  // The header lines read so far, each ended by CRLF, the status line first.
  const std::string& header() const { return m_header; }
  // The status code of a status line "HTTP/x.y NNN ..."; 0 when there is none or it is unreadable.
  int statusCode() const { return m_statusCode; }
  // The last Content-Length value that could be read; 0 when there was none.
  std::uint64_t contentLength() const { return m_contentLength; }
  std::uint64_t bodySize() const { return m_bodySize; }
  // Bytes the parser holds itself: the line in progress and the header.
  std::size_t heldBytes() const { return m_line.size() + m_header.size(); }

 private:
  bool takeLine();
  void noteHeaderLine(std::string_view line);
  HttpResponseStep fail(HttpResponseStep step, HttpResponseError error);

  Phase m_phase = Phase::Header;
  HttpResponseError m_error = HttpResponseError::None;
  std::string m_line;             // the header line in progress, without its LF
  std::string m_header;           // complete header lines, each with CRLF
  std::size_t m_headerBytes = 0;  // header bytes as received, line ends included
  bool m_statusLineSeen = false;
  int m_statusCode = 0;
  std::uint64_t m_contentLength = 0;
  std::uint64_t m_bodySize = 0;
};

// The value of a "Content-Length:" line (name in any case, blanks around the value); false when
// the line is no Content-Length line or its value is not a number that fits.
bool readContentLength(std::string_view line, std::uint64_t& value);

// The code of a status line "HTTP/x.y NNN reason"; 0 when the line is not one.
int readStatusCode(std::string_view line);

}  // namespace twticker
