// Market index text: the first change cell of the home page and the class word behind it.
#include "core/index_text.h"

#include "core/byte_text.h"

namespace twticker {

std::string indexText(std::string_view body) {
  const auto p = static_cast<long long>(oneBasedPosition(kChangeCellMarker, body));
  // The 14 bytes right after the marker, tested with leading cuts of the class words' lengths.
  const std::string scratch = oneBasedBytes(body, p + kIndexCutOffset, kIndexCutBytes);
  auto opensWith = [&](std::string_view word) {
    return oneBasedBytes(scratch, 1, static_cast<long long>(word.size())) == word;
  };
  if (opensWith(kRiseClass)) {
    return std::string(kRiseText) + oneBasedBytes(body, p + kRiseValueOffset, kIndexValueBytes);
  }
  if (opensWith(kFallClass)) {
    return std::string(kFallText) + oneBasedBytes(body, p + kFallValueOffset, kIndexValueBytes);
  }
  if (opensWith(kFlatClass)) return std::string(kFlatText);
  return scratch;
}

}  // namespace twticker
