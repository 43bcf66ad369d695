// Big5 text: UTF-8 or UTF-16 to the bytes of code page 950 through ICU, and those bytes back to
// UTF-16 through a table written from the same converter, with no Qt.
#pragma once

#include <string>
#include <string_view>

namespace twticker::big5 {

// Every text goes through code page 950 (Microsoft's Big5 table, ICU's "windows-950"), one
// stateless pass per call, under one rule for what Big5 cannot hold: each character without a
// code page 950 form becomes "?", and so does each piece of the input that is no text (a byte
// that is no UTF-8, a cut-off character, a lone surrogate). Both throw std::runtime_error when
// ICU has no converter for code page 950.

// The Big5 bytes of a UTF-8 text.
std::string encode(std::string_view utf8);

// The Big5 bytes of a UTF-16 text.
std::string encode(std::u16string_view utf16);

// The UTF-16 text of code page 950 bytes, exactly as ICU's "windows-950" converter decodes them
// on their own: a two-byte character cut in half (a lone lead byte at the end, or a lead byte
// followed by a byte that cannot follow it) gives U+FFFD and the byte after it starts afresh.
// Needs no converter: the ticker draws every line with it and never loads one until a code is
// typed.
std::u16string decode(std::string_view bytes);

}  // namespace twticker::big5
