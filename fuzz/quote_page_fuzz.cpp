// Quote page extraction on any bytes: every piece is cut to its fixed length, whatever the page.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/quote_page.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  for (const bool withUpdateTime : {false, true}) {
    const twticker::QuoteExtraction line = twticker::extractQuote(body, withUpdateTime);
    FUZZ_CHECK(line.updateTime.has_value() == withUpdateTime);
    if (line.updateTime) {
      FUZZ_CHECK(line.updateTime->starts_with(twticker::kUpdateTimePrefix));
      FUZZ_CHECK(line.updateTime->size() <= twticker::kUpdateTimePrefix.size() + 5);
    }
    // Name: at most six bytes and two spaces; price at most five; change two spaces and seven.
    FUZZ_CHECK(line.name.size() >= 2 && line.name.size() <= 8 && line.name.ends_with("  "));
    FUZZ_CHECK(line.price.size() <= 5);
    FUZZ_CHECK(line.change.size() >= 2 && line.change.size() <= 9 && line.change.starts_with("  "));
    FUZZ_CHECK(twticker::quoteLine(line) == line.name + line.price + line.change);
    // Every piece is bytes of the page (the fixed texts aside).
    const std::string_view name = std::string_view(line.name).substr(0, line.name.size() - 2);
    FUZZ_CHECK(name.empty() || body.find(name) != std::string_view::npos);
    FUZZ_CHECK(line.price.empty() || body.find(line.price) != std::string_view::npos);
  }
  return 0;
}
