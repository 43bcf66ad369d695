// The incremental HTTP response parser: header lines bounded one by one and together, the body
// counted against its cap.
#include "core/http_response.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "core/byte_text.h"

namespace twticker {

namespace {

constexpr std::string_view kContentLengthName = "content-length:";

bool startsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != lowerPrefix[i]) return false;
  }
  return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view httpResponseErrorText(HttpResponseError error) {
  switch (error) {
    case HttpResponseError::None:
      return {};
    case HttpResponseError::HeaderLineTooLong:
      return kHeaderLineTooLong;
    case HttpResponseError::HeaderTooLarge:
      return kHeaderTooLarge;
    case HttpResponseError::ResponseTooLarge:
      return kResponseTooLarge;
  }
  return {};
}

bool readContentLength(std::string_view line, std::uint64_t& value) {
  if (!startsWithNoCase(line, kContentLengthName)) return false;
  const std::string_view digits = trimBlanks(line.substr(kContentLengthName.size()));
  if (digits.empty()) return false;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t result = 0;
  for (const char c : digits) {
    if (!isDigit(c)) return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (result > (kMax - digit) / 10) return false;
    result = result * 10 + digit;
  }
  value = result;
  return true;
}

int readStatusCode(std::string_view line) {
  // "HTTP/" version, one blank, three digits not starting with 0, then the end or a blank.
  if (!line.starts_with("HTTP/")) return 0;
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos || line.size() < blank + 4) return 0;
  const std::string_view code = line.substr(blank + 1, 3);
  if (!std::all_of(code.begin(), code.end(), isDigit) || code[0] == '0') return 0;
  if (line.size() > blank + 4 && line[blank + 4] != ' ') return 0;
  return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

HttpResponseStep HttpResponseParser::fail(HttpResponseStep step, HttpResponseError error) {
  m_phase = Phase::Failed;
  m_error = error;
  m_line.clear();
  m_line.shrink_to_fit();
  step.error = error;
  return step;
}

HttpResponseStep HttpResponseParser::feed(std::string_view piece) {
  HttpResponseStep step;
  if (m_phase == Phase::Failed) {
    step.error = m_error;
    return step;
  }
  while (m_phase == Phase::Header && !piece.empty()) {
    const std::size_t newline = piece.find('\n');
    const std::string_view part = piece.substr(0, newline);
    // Whichever cap the bytes cross first fails the answer, so that the outcome depends on the
    // bytes alone, never on how they were cut into pieces. A line has room for its CR as well.
    const std::size_t lineEnd = newline == std::string_view::npos ? 0 : 1;
    const std::size_t lineRoom = kMaxHeaderLine + 1 - m_line.size();
    const std::size_t headerRoom = kMaxHeaderSize - m_headerBytes - m_line.size();
    const bool lineOver = part.size() > lineRoom;
    const bool headerOver = part.size() + lineEnd > headerRoom;
    if (lineOver && (!headerOver || lineRoom < headerRoom)) {
      return fail(step, HttpResponseError::HeaderLineTooLong);
    }
    if (headerOver) return fail(step, HttpResponseError::HeaderTooLarge);
    m_line.append(part);
    if (newline == std::string_view::npos) return step;
    piece.remove_prefix(newline + 1);
    m_headerBytes += m_line.size() + 1;
    ++step.headerLines;
    if (!takeLine()) return fail(step, HttpResponseError::HeaderLineTooLong);
    if (m_phase == Phase::Body) step.headerEnded = true;
  }
  if (m_phase == Phase::Body && !piece.empty()) {
    const std::uint64_t room = kMaxBodySize - m_bodySize;
    if (piece.size() > room) {
      step.body = piece.substr(0, room);
      m_bodySize += room;
      return fail(step, HttpResponseError::ResponseTooLarge);
    }
    step.body = piece;
    m_bodySize += piece.size();
  }
  return step;
}

// One complete header line in m_line (its LF taken off); false when it is too long.
bool HttpResponseParser::takeLine() {
  if (!m_line.empty() && m_line.back() == '\r') m_line.pop_back();
  if (m_line.size() > kMaxHeaderLine) return false;
  if (m_line.empty()) {
    m_phase = Phase::Body;
    m_line.shrink_to_fit();
    return true;
  }
  noteHeaderLine(m_line);
  m_header.append(m_line).append("\r\n");
  m_line.clear();
  return true;
}

void HttpResponseParser::noteHeaderLine(std::string_view line) {
  if (!m_statusLineSeen) {
    m_statusLineSeen = true;
    m_statusCode = readStatusCode(line);
    return;
  }
  std::uint64_t length = 0;
  if (readContentLength(line, length)) {
    m_contentLength = length;
  } else if (startsWithNoCase(line, kContentLengthName)) {
    m_contentLength = 0;  // a length that cannot be read counts as none
  }
}

void HttpResponseParser::close() {
  if (m_phase != Phase::Header) return;
  // Closed before the header was complete: the answer ends here, with no body.
  m_header.append(m_line);
  m_line.clear();
}

}  // namespace twticker
