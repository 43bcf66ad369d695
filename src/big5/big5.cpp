// Big5 text through ICU: UTF-8 to UTF-16 with U+FFFD for bad bytes, then code page 950 with "?"
// for whatever it cannot hold (U+FFFD and lone surrogates included).
#include "big5/big5.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace twticker::big5 {
namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

}  // namespace

std::string encode(std::u16string_view utf16) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> big5(ucnv_open("windows-950", &status));
  if (U_FAILURE(status)) throw std::runtime_error("ICU has no converter for code page 950");
  ucnv_setSubstChars(big5.get(), "?", 1, &status);
  // Two bytes at most per UTF-16 unit in code page 950.
  std::string out(utf16.size() * 2 + 1, '\0');
  const int32_t length = ucnv_fromUChars(big5.get(), out.data(), static_cast<int32_t>(out.size()),
                                         utf16.data(), static_cast<int32_t>(utf16.size()), &status);
  if (U_FAILURE(status)) throw std::runtime_error("code page 950 conversion failed");
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string encode(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  // A UTF-8 text never needs more UTF-16 units than it has bytes.
  std::vector<UChar> wide(utf8.size() + 1);
  int32_t wideLength = 0;
  u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &wideLength, utf8.data(),
                       static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return std::string(utf8.size(), '?');
  return encode(std::u16string_view(wide.data(), static_cast<std::size_t>(wideLength)));
}

}  // namespace twticker::big5
