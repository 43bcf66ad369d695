// The HTTP response parser on any bytes, cut into pieces at places the input chooses: the caps
// hold at every step, and the result does not depend on where the pieces were cut.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/http_response.h"
#include "fuzz_check.h"

namespace {

using twticker::HttpResponseError;
using twticker::HttpResponseParser;
using twticker::HttpResponseStep;

struct Result {
  std::string header;
  std::string body;
  std::uint64_t contentLength = 0;
  int status = 0;
  std::size_t headerLines = 0;
  HttpResponseError error = HttpResponseError::None;
  bool operator==(const Result&) const = default;
};

// Feeds `answer` in pieces whose sizes come from `cuts` (cycled), checking the caps as it goes.
Result parse(std::string_view answer, std::string_view cuts) {
  HttpResponseParser parser;
  Result result;
  std::size_t cutIndex = 0;
  while (!answer.empty()) {
    std::size_t size = answer.size();
    if (!cuts.empty()) size = 1 + static_cast<unsigned char>(cuts[cutIndex++ % cuts.size()]);
    const std::string_view piece = answer.substr(0, size);
    answer.remove_prefix(piece.size());
    const HttpResponseStep step = parser.feed(piece);
    FUZZ_CHECK(step.body.size() <= piece.size());
    FUZZ_CHECK(step.body.empty() || piece.ends_with(step.body) ||
               step.error == HttpResponseError::ResponseTooLarge);
    result.body.append(step.body);
    result.headerLines += step.headerLines;
    FUZZ_CHECK(parser.heldBytes() <= twticker::kMaxHeaderSize + twticker::kMaxHeaderLine + 1);
    FUZZ_CHECK(parser.header().size() <= twticker::kMaxHeaderSize);
    FUZZ_CHECK(parser.bodySize() <= twticker::kMaxBodySize);
    FUZZ_CHECK(step.error == parser.error());
    if (step.error != HttpResponseError::None) break;
  }
  parser.close();
  result.header = parser.header();
  result.contentLength = parser.contentLength();
  result.status = parser.statusCode();
  result.error = parser.error();
  FUZZ_CHECK(result.status == 0 || (result.status >= 100 && result.status <= 999));
  FUZZ_CHECK(parser.bodySize() == result.body.size());
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first bytes up to the first NUL choose the piece sizes; the rest is the answer.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = std::min(input.find('\0'), std::min<std::size_t>(size, 16));
  const std::string_view cuts = input.substr(0, split);
  const std::string_view answer = input.substr(std::min(split + 1, size));
  const Result whole = parse(answer, {});
  const Result inPieces = parse(answer, cuts);
  FUZZ_CHECK(whole == inPieces);
  if (whole.error == HttpResponseError::None) {
    // Header lines and body, both whole.
    FUZZ_CHECK(whole.body.size() <= answer.size());
    FUZZ_CHECK(answer.ends_with(whole.body));
  }
  return 0;
}
