// Market index text: the first change cell of the home page and the class word behind it.
#include "core/index_text.h"

#include "core/byte_text.h"

namespace twticker {

std::string indexText(std::string_view body) {
  const auto p = static_cast<long long>(find(kChangeCellMarker, body));
  // The 14 bytes right after the marker, tested with leading cuts of the class words' lengths.
  const std::string scratch = cut(body, p + 23, 14);
  if (cut(scratch, 1, 6) == "chg up") return std::string(kRiseText) + cut(body, p + 31, 5);
  if (cut(scratch, 1, 8) == "chg down") return std::string(kFallText) + cut(body, p + 33, 5);
  if (cut(scratch, 1, 8) == "chg flat") return std::string(kFlatText);
  return scratch;
}

}  // namespace twticker
