// Quote page extraction: from a page body (raw Big5 bytes) to one quote line and the update time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "page_form/page_form.h"

namespace twticker {

// What the label writes of one extraction receive, in the order they happen.
struct QuoteExtraction {
  // The update-time text ("Update TIME:  " + 5 bytes); set only when asked for.
  std::optional<std::string> updateTime;
  std::string name;    // replaces the label's text: name piece + two spaces
  std::string price;   // appended: price piece
  std::string change;  // appended: two spaces + change piece
};

QuoteExtraction extractQuote(std::string_view body, bool withUpdateTime);

// The quote line the three label writes leave behind: name + price + change.
std::string quoteLine(const QuoteExtraction& extraction);

// A stock's name is longer than the name cut takes ("台灣大哥大"); its field holds it whole.
// Past this many bytes (32 Big5 characters) the field is taken for no stock's name.
inline constexpr std::size_t kMaxFullNameBytes = 64;

// The whole value of the page's name field (kNameMarker, kNameGap, the name, a closing quote),
// raw bytes; none when the field is missing, unclosed within kMaxFullNameBytes, empty, or holds
// a control byte or a tag's bracket. The cuts above never look at it.
std::optional<std::string> fullName(std::string_view body);

}  // namespace twticker
