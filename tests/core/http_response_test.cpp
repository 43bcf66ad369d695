// The HTTP response parser: tables of whole answers, each fed at once, byte by byte and in odd
// pieces, and the caps on header lines, the header and the body.
#include "core/http_response.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "test_files.h"

namespace twticker {
namespace {

using namespace std::string_view_literals;

// Everything one answer gave, however it was cut into pieces.
struct Parsed {
  std::string header;
  std::string body;
  int status = 0;
  std::uint64_t contentLength = 0;
  std::size_t headerLines = 0;
  int headerEndedSteps = 0;
  HttpResponseError error = HttpResponseError::None;
  std::size_t mostHeld = 0;  // the parser's own bytes at their highest

  bool operator==(const Parsed&) const = default;
};

Parsed parseInPieces(std::string_view answer, std::size_t pieceSize) {
  HttpResponseParser parser;
  Parsed out;
  for (std::size_t at = 0; at < answer.size(); at += pieceSize) {
    const HttpResponseStep step = parser.feed(answer.substr(at, pieceSize));
    out.body.append(step.body);
    out.headerLines += step.headerLines;
    out.headerEndedSteps += step.headerEnded ? 1 : 0;
    out.mostHeld = std::max(out.mostHeld, parser.heldBytes());
    if (step.error != HttpResponseError::None) break;
  }
  parser.close();
  out.header = parser.header();
  out.status = parser.statusCode();
  out.contentLength = parser.contentLength();
  out.error = parser.error();
  EXPECT_EQ(parser.bodySize(), out.body.size());
  return out;
}

struct AnswerCase {
  const char* name;
  std::string answer;
  std::string header;
  std::string body;
  int status;
  std::uint64_t contentLength;
  std::size_t headerLines;
  friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

const AnswerCase kAnswers[] = {
    {"Plain", "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\npage",
     "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n", "page", 200, 4, 3},
    {"BareLineFeeds", "HTTP/1.0 404 Not Found\nServer: x\n\n<html>\r\n",
     "HTTP/1.0 404 Not Found\r\nServer: x\r\n", "<html>\r\n", 404, 0, 3},
    {"LengthNameInAnyCaseWithBlanks", "HTTP/1.1 200 OK\r\ncOnTeNt-LeNgTh: \t 50000 \r\n\r\nab",
     "HTTP/1.1 200 OK\r\ncOnTeNt-LeNgTh: \t 50000 \r\n", "ab", 200, 50000, 3},
    {"LastLengthCounts",
     "HTTP/1.0 200 OK\r\nContent-Length: 3\r\nContent-Length: 9\r\n\r\nbody bytes",
     "HTTP/1.0 200 OK\r\nContent-Length: 3\r\nContent-Length: 9\r\n", "body bytes", 200, 9, 4},
    {"UnreadableLengthCountsAsNone",
     "HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Length: -1\r\n\r\nx",
     "HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Length: -1\r\n", "x", 200, 0, 4},
    {"LengthPastSixtyFourBits", "HTTP/1.0 200 OK\r\nContent-Length: 18446744073709551616\r\n\r\n",
     "HTTP/1.0 200 OK\r\nContent-Length: 18446744073709551616\r\n", "", 200, 0, 3},
    {"LargestLength", "HTTP/1.0 200 OK\r\nContent-Length: 18446744073709551615\r\n\r\n",
     "HTTP/1.0 200 OK\r\nContent-Length: 18446744073709551615\r\n", "", 200, 18446744073709551615u,
     3},
    {"StatusLineIsNoLengthLine", "Content-Length: 7\r\n\r\nbody", "Content-Length: 7\r\n", "body",
     0, 0, 2},
    {"OddStatusLine", "HTTP/1.0 2000 OK\r\n\r\n", "HTTP/1.0 2000 OK\r\n", "", 0, 0, 2},
    {"StatusCodeWithLeadingZero", "HTTP/1.0 020 OK\r\n\r\n", "HTTP/1.0 020 OK\r\n", "", 0, 0, 2},
    {"StatusCodeWithoutReason", "HTTP/1.0 500\r\n\r\n", "HTTP/1.0 500\r\n", "", 500, 0, 2},
    {"BodyWithLineEndsAndNulIsRaw",
     std::string("HTTP/1.0 200 OK\r\n\r\n\r\n\n\0\xA5\x78\r\n\r\n", 29), "HTTP/1.0 200 OK\r\n",
     std::string("\r\n\n\0\xA5\x78\r\n\r\n", 10), 200, 0, 2},
    {"ClosedInsideAHeaderLine", "HTTP/1.0 200 OK\r\nContent-Ty", "HTTP/1.0 200 OK\r\nContent-Ty",
     "", 200, 0, 1},
    {"ClosedBeforeAnyByte", "", "", "", 0, 0, 0},
    {"LoneCrIsPartOfTheLine", "HTTP/1.0 200 OK\r\nX: a\rb\r\n\r\n",
     "HTTP/1.0 200 OK\r\nX: a\rb\r\n", "", 200, 0, 3},
};

class HttpResponseAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(HttpResponseAnswerTest, SameResultWhateverThePieces) {
  const AnswerCase& c = GetParam();
  Parsed whole = parseInPieces(c.answer, c.answer.size() + 1);
  EXPECT_EQ(test::printable(whole.header), test::printable(c.header));
  EXPECT_EQ(test::printable(whole.body), test::printable(c.body));
  EXPECT_EQ(whole.status, c.status);
  EXPECT_EQ(whole.contentLength, c.contentLength);
  EXPECT_EQ(whole.headerLines, c.headerLines);
  EXPECT_EQ(whole.error, HttpResponseError::None);
  // The header ended unless the server closed inside it.
  const bool ended = c.headerLines > 0 && c.header.ends_with("\r\n");
  EXPECT_EQ(whole.headerEndedSteps, ended ? 1 : 0);
  for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
    Parsed cut = parseInPieces(c.answer, size);
    cut.mostHeld = whole.mostHeld = 0;
    EXPECT_EQ(cut, whole) << "pieces of " << size;
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, HttpResponseAnswerTest, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

std::string headerLine(std::size_t length) { return "X: " + std::string(length - 3, 'a'); }

struct CapCase {
  const char* name;
  std::string answer;
  HttpResponseError error;  // None: within the caps
  friend void PrintTo(const CapCase& c, std::ostream* os) { *os << c.name; }
};

std::string manyLines(std::size_t lineLength, std::size_t count) {
  std::string lines = "HTTP/1.0 200 OK\r\n";
  for (std::size_t i = 0; i < count; ++i) lines += headerLine(lineLength) + "\r\n";
  return lines;
}

const std::string kHead = "HTTP/1.0 200 OK\r\n\r\n";

const CapCase kCaps[] = {
    {"LineAtItsCap", manyLines(kMaxHeaderLine, 1) + "\r\n", HttpResponseError::None},
    {"LineAtItsCapWithBareLf", "HTTP/1.0 200 OK\n" + headerLine(kMaxHeaderLine) + "\n\n",
     HttpResponseError::None},
    {"LineOneByteOver", manyLines(kMaxHeaderLine + 1, 1) + "\r\n",
     HttpResponseError::HeaderLineTooLong},
    {"LineOverWithItsCrAtTheCap", "HTTP/1.0 200 OK\r\n" + headerLine(kMaxHeaderLine + 1) + "\n\n",
     HttpResponseError::HeaderLineTooLong},
    {"EndlessLine", "HTTP/1.0 200 OK\r\n" + std::string(3 * kMaxHeaderLine, 'a'),
     HttpResponseError::HeaderLineTooLong},
    {"EndlessStatusLine", std::string(kMaxHeaderLine + 2, 'H'),
     HttpResponseError::HeaderLineTooLong},
    // 17 bytes of status line plus 7 lines of 8194: 57,375 bytes, and the empty line.
    {"HeaderWithinItsCap", manyLines(kMaxHeaderLine, 7) + "\r\n", HttpResponseError::None},
    {"EndlessLines", manyLines(100, 2000), HttpResponseError::HeaderTooLarge},
    {"HeaderExactlyAtItsCap",
     manyLines(kMaxHeaderLine, 7) + headerLine(kMaxHeaderSize - 57375 - 4) + "\r\n\r\n",
     HttpResponseError::None},
    {"EmptyLineOverTheHeaderCap",
     manyLines(kMaxHeaderLine, 7) + headerLine(kMaxHeaderSize - 57375 - 3) + "\r\n\r\n",
     HttpResponseError::HeaderTooLarge},
    // The header cap comes 8,161 bytes into the long line, before the line's own cap.
    {"LongLineCrossingTheHeaderCapFirst", manyLines(kMaxHeaderLine, 7) + headerLine(9000) + "\r\n",
     HttpResponseError::HeaderTooLarge},
    {"BodyAtItsCap", kHead + std::string(kMaxBodySize, 'b'), HttpResponseError::None},
    {"BodyOneByteOver", kHead + std::string(kMaxBodySize + 1, 'b'),
     HttpResponseError::ResponseTooLarge},
};

class HttpResponseCapTest : public ::testing::TestWithParam<CapCase> {};

TEST_P(HttpResponseCapTest, FailsPastItsCapAndHoldsNoMore) {
  const CapCase& c = GetParam();
  for (const std::size_t size : {std::size_t{1000}, std::size_t{16384}, c.answer.size()}) {
    if (size == 1000 && c.answer.size() > 1'000'000) continue;  // byte-heavy; covered by 16 KiB
    const Parsed parsed = parseInPieces(c.answer, size);
    EXPECT_EQ(parsed.error, c.error) << "pieces of " << size;
    EXPECT_LE(parsed.mostHeld, parsed.header.size() + kMaxHeaderLine + 1);
    EXPECT_LE(parsed.header.size(), kMaxHeaderSize);
    EXPECT_LE(parsed.body.size(), kMaxBodySize);
  }
}

INSTANTIATE_TEST_SUITE_P(Caps, HttpResponseCapTest, ::testing::ValuesIn(kCaps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HttpResponseParserTest, BodyPastTheCapHandsOverTheCapAndNothingLater) {
  HttpResponseParser parser;
  parser.feed(kHead);
  const HttpResponseStep first = parser.feed(std::string(kMaxBodySize - 3, 'b'));
  EXPECT_EQ(first.body.size(), kMaxBodySize - 3);
  const HttpResponseStep over = parser.feed("12345");
  EXPECT_EQ(over.body, "123");
  EXPECT_EQ(over.error, HttpResponseError::ResponseTooLarge);
  EXPECT_EQ(parser.phase(), HttpResponseParser::Phase::Failed);
  const HttpResponseStep after = parser.feed("more");
  EXPECT_TRUE(after.body.empty());
  EXPECT_EQ(after.error, HttpResponseError::ResponseTooLarge);
  EXPECT_EQ(parser.bodySize(), kMaxBodySize);
}

TEST(HttpResponseParserTest, OnePieceCanEndTheHeaderAndStartTheBody) {
  HttpResponseParser parser;
  const HttpResponseStep step = parser.feed("HTTP/1.0 200 OK\r\nA: b\r\n\r\nbo");
  EXPECT_EQ(step.headerLines, 3u);
  EXPECT_TRUE(step.headerEnded);
  EXPECT_EQ(step.body, "bo");
  EXPECT_EQ(parser.phase(), HttpResponseParser::Phase::Body);
  const HttpResponseStep next = parser.feed("dy");
  EXPECT_EQ(next.headerLines, 0u);
  EXPECT_FALSE(next.headerEnded);
  EXPECT_EQ(next.body, "dy");
}

TEST(HttpResponseParserTest, ErrorTexts) {
  EXPECT_EQ(httpResponseErrorText(HttpResponseError::None), "");
  EXPECT_EQ(httpResponseErrorText(HttpResponseError::HeaderLineTooLong),
            "Response header line too long");
  EXPECT_EQ(httpResponseErrorText(HttpResponseError::HeaderTooLarge), "Response header too large");
  EXPECT_EQ(httpResponseErrorText(HttpResponseError::ResponseTooLarge), "Response too large");
}

}  // namespace
}  // namespace twticker
