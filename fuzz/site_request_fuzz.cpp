// The quote site's request reader on any bytes: a complete head always has a method, a target that
// starts with "/" and holds no blank, CR or LF, and an HTTP version; the log line is printable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "site/http.h"

namespace {

bool isPrintableAscii(char c) { return c >= 0x20 && c < 0x7F; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace twticker::site;
  const std::string_view received(reinterpret_cast<const char*>(data), size);
  const ParsedHead head = parseHead(received);
  if (head.state == HeadState::Complete) {
    const Request& request = head.request;
    FUZZ_CHECK(!request.method.empty());
    FUZZ_CHECK(request.target.starts_with('/'));
    for (const char c : request.target) FUZZ_CHECK(c > ' ' && c != 0x7F);
    for (const char c : request.method) FUZZ_CHECK(c > ' ' && c != 0x7F);
    FUZZ_CHECK(request.version.starts_with("HTTP/"));
    FUZZ_CHECK(pathOf(request.target).size() <= request.target.size());
    if (const auto code = queryValue(request.target, "s")) {
      FUZZ_CHECK(code->size() <= request.target.size());
    }
  } else {
    FUZZ_CHECK(head.request.target.empty());
  }
  const std::string line = printableFirstLine(received, 200);
  FUZZ_CHECK(line.size() <= 4 * 200);
  for (const char c : line) FUZZ_CHECK(isPrintableAscii(c));
  return 0;
}
