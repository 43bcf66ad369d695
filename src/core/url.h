// Quote page addresses: a stock code percent-encoded as a query value.
#pragma once

#include <string>
#include <string_view>

#include "page_form/page_form.h"

namespace twticker {

// Letters, digits, "-", ".", "_", "~" pass; every other byte becomes "%" and two hex digits.
std::string percentEncodeQueryValue(std::string_view value);

// kQuoteRequestPrefix ("/q/q?s=") + the encoded code.
std::string quotePagePath(std::string_view code);

}  // namespace twticker
