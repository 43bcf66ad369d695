// UTF-8 to Big5 conversion of the simulator's own texts, through iconv.
#pragma once

#include <string>
#include <string_view>

namespace twticker::site {

// The Big5 bytes of a UTF-8 text; throws std::runtime_error when a character has no Big5 form.
std::string toBig5(std::string_view utf8);

}  // namespace twticker::site
