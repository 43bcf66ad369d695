// The tone of a quote line, by the marker its change piece carries: rise, fall or neither.
#pragma once

#include <string_view>

#include "page_form/page_form.h"

namespace twticker {

enum class ChangeTone { Plain, Rise, Fall };

// The first whole marker character of the piece, read as Big5 from its first byte, decides;
// half a marker (its lead byte cut off at the end, or its trail byte alone) is no marker.
ChangeTone changeTone(std::string_view changePiece);

}  // namespace twticker
