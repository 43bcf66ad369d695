// Market index text on any bytes: at most 14 bytes, a fixed form or bytes of the page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/index_text.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace twticker;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const std::string text = indexText(body);
  // A rise or a fall: its fixed text and at most five bytes of the page.
  const bool movement =
      (text.starts_with(kRiseText) || text.starts_with(kFallText)) &&
      body.find(std::string_view(text).substr(kRiseText.size())) != std::string_view::npos;
  FUZZ_CHECK(kRiseText.size() == kFallText.size());
  FUZZ_CHECK(text.size() <= 14);
  FUZZ_CHECK(text == kFlatText || movement || body.find(text) != std::string_view::npos);
  return 0;
}
