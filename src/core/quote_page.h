// Quote page extraction: from a page body (raw Big5 bytes) to one quote line and the update time.
#pragma once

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

}  // namespace twticker
