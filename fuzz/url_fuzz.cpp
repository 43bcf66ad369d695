// URL encoding of any code: the request path holds no blank, CR, LF or other byte outside the
// unreserved set and "%", and decoding it gives the code back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/url.h"
#include "fuzz_check.h"

namespace {

bool isUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // the encoder writes upper-case digits only
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view code(reinterpret_cast<const char*>(data), size);
  const std::string path = twticker::quotePagePath(code);
  FUZZ_CHECK(path.starts_with(twticker::kQuoteRequestPrefix));
  const std::string_view encoded =
      std::string_view(path).substr(twticker::kQuoteRequestPrefix.size());
  FUZZ_CHECK(encoded.size() >= code.size() && encoded.size() <= 3 * code.size());
  std::string decoded;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '%') {
      FUZZ_CHECK(i + 2 < encoded.size());
      const int high = hexValue(encoded[i + 1]);
      const int low = hexValue(encoded[i + 2]);
      FUZZ_CHECK(high >= 0 && low >= 0);
      const char byte = static_cast<char>(high * 16 + low);
      FUZZ_CHECK(!isUnreserved(byte));  // an unreserved byte is never escaped
      decoded += byte;
      i += 2;
    } else {
      FUZZ_CHECK(isUnreserved(c));
      decoded += c;
    }
  }
  FUZZ_CHECK(decoded == code);
  return 0;
}
