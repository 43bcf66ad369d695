// Market index text: from the home page body (raw Big5 bytes) to the caption's index text.
#pragma once

#include <string>
#include <string_view>

#include "page_form/page_form.h"

namespace twticker {

// The caption's text: kRiseText or kFallText and the movement, kFlatText, or the class's bytes.
std::string indexText(std::string_view body);

}  // namespace twticker
