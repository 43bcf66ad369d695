// Byte text: the 1-based, byte-exact position and cut that every page is searched and cut by.
#include "core/byte_text.h"

namespace twticker {

std::size_t oneBasedPosition(std::string_view marker, std::string_view text) {
  if (marker.empty() || text.empty()) return 0;
  const std::size_t at = text.find(marker);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::string oneBasedBytes(std::string_view text, long long start, long long count) {
  if (count < 1) return {};
  // A start below 1 counts as 1; the count is not shortened on that account.
  if (start < 1) start = 1;
  const auto first = static_cast<unsigned long long>(start);
  if (text.size() < first) return {};
  return std::string(text.substr(first - 1, static_cast<unsigned long long>(count)));
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view trimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace twticker
