// Byte text: the two operations that search and cut every page, 1-based and byte-exact (not the
// standard library's 0-based find and substr), and the trim of the blanks around a header or
// settings value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace twticker {

// 1-based position of the first byte of the first occurrence of `marker` in `text`;
// 0 when the marker is missing, the text is empty or the marker is empty.
std::size_t oneBasedPosition(std::string_view marker, std::string_view text);

// Bytes start .. start + count - 1 of `text` (1-based), stopping at the end of the text.
// Empty when the text is shorter than `start` bytes or `count` < 1; a start below 1 counts as 1
// without shortening the count.
std::string oneBasedBytes(std::string_view text, long long start, long long count);

// The value of a hexadecimal digit (either case), or -1 for any other byte.
int hexDigitValue(char c);

// `text` without the spaces and tabs at its start and end.
std::string_view trimBlanks(std::string_view text);

}  // namespace twticker
