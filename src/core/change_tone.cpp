// The tone of a quote line, by the marker its change piece carries: rise, fall or neither.
#include "core/change_tone.h"

namespace twticker {

namespace {

// Big5 lead bytes; a lead byte and the byte after it make one character.
bool isLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

}  // namespace

ChangeTone changeTone(std::string_view changePiece) {
  std::size_t i = 0;
  while (i < changePiece.size()) {
    if (!isLeadByte(static_cast<unsigned char>(changePiece[i]))) {
      ++i;
      continue;
    }
    const std::string_view character = changePiece.substr(i, 2);
    if (character == kRiseMarker) return ChangeTone::Rise;
    if (character == kFallMarker) return ChangeTone::Fall;
    i += 2;
  }
  return ChangeTone::Plain;
}

}  // namespace twticker
