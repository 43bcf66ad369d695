// Quote page addresses: a stock code percent-encoded as a query value.
#pragma once

#include <string>
#include <string_view>

namespace twticker {

inline constexpr std::string_view kQuotePath = "/q/q?s=";
inline constexpr std::string_view kHomePath = "/";

// Letters, digits, "-", ".", "_", "~" pass; every other byte becomes "%" and two hex digits.
std::string percentEncodeQueryValue(std::string_view value);

// "/q/q?s=" + the encoded code.
std::string quotePagePath(std::string_view code);

}  // namespace twticker
