// Market index text: from the home page body (raw Big5 bytes) to the caption's index text.
#pragma once

#include <string>
#include <string_view>

namespace twticker {

// "</span></td><td class=" and a double quote: the opening of the first change cell.
inline constexpr std::string_view kChangeCellMarker = "</span></td><td class=\"";

// Big5 fixed texts: "漲:   ", "跌:   " and "清盤".
inline constexpr std::string_view kRiseText = "\xBA\xA6:   ";
inline constexpr std::string_view kFallText = "\xB6\x5E:   ";
inline constexpr std::string_view kFlatText = "\xB2\x4D\xBD\x4C";

std::string indexText(std::string_view body);

}  // namespace twticker
