// Names from the service (UTF-8) in Big5 (code page 950), as the pages carry them.
#pragma once

#include <string>
#include <string_view>

namespace twticker::relay {

// The Big5 bytes of a UTF-8 name through ICU's code page 950; a character without a Big5 form,
// and a byte that is no UTF-8, each become "?". Throws std::runtime_error when ICU has no
// converter for code page 950.
std::string big5Name(std::string_view utf8);

}  // namespace twticker::relay
