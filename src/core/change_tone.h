// The tone of a quote line, by the marker its change piece carries: rise, fall or neither.
#pragma once

#include <string_view>

namespace twticker {

enum class ChangeTone { Plain, Rise, Fall };

// The Big5 markers of a quote page's change cell: the ticker reads them, and the quote site
// (src/site) writes them.
inline constexpr std::string_view kRiseMarker = "\xA1\xB5";  // "△"
inline constexpr std::string_view kFallMarker = "\xA1\xBE";  // "▽"

// The first whole marker character of the piece, read as Big5 from its first byte, decides;
// half a marker (its lead byte cut off at the end, or its trail byte alone) is no marker.
ChangeTone changeTone(std::string_view changePiece);

}  // namespace twticker
