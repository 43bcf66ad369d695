// Code page 950 bytes to UTF-16 through the table written at build time from ICU's converter.
#include "big5/big5.h"

namespace twticker::big5 {
namespace {

#include "big5_decode_table.inc"

}  // namespace

std::u16string decode(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    if (first < 0x80) {
      text += static_cast<char16_t>(first);
      ++i;
      continue;
    }
    const char16_t pair = i + 1 < bytes.size()
                              ? kPair[first - 0x80][static_cast<unsigned char>(bytes[i + 1])]
                              : kAlone;
    if (pair == kAlone) {
      // The byte on its own; the next one, if any, starts afresh.
      text += kSingle[first - 0x80];
      ++i;
    } else {
      text += pair;
      i += 2;
    }
  }
  return text;
}

}  // namespace twticker::big5
