// Quote page extraction: the four markers and their fixed offsets, cut with find and cut.
#include "core/quote_page.h"

#include "core/byte_text.h"

namespace twticker {
namespace {

constexpr std::string_view kTimeMarker = "nowrap>";
constexpr std::string_view kNameMarker = "stkname";
constexpr std::string_view kPriceMarker = "nowrap><b>";
constexpr std::string_view kChangeMarker = "nowrap><font";
constexpr std::string_view kTwoSpaces = "  ";

// Position of the marker as a signed offset base; 0 when missing, so the cuts fall back to the
// same offsets from the start of the body.
long long at(std::string_view marker, std::string_view body) {
  return static_cast<long long>(find(marker, body));
}

// The probe test: its 5th byte exists and is the test byte. A shorter probe fails.
bool fifthByteIs(const std::string& probe, char testByte) {
  return probe.size() >= 5 && probe[4] == testByte;
}

}  // namespace

QuoteExtraction extractQuote(std::string_view body, bool withUpdateTime) {
  QuoteExtraction out;
  std::string scratch;  // the working text the probes pass through

  if (withUpdateTime) {
    const long long p = at(kTimeMarker, body);
    scratch = cut(body, p + 7, 5);
    out.updateTime = std::string(kUpdateTimePrefix) + scratch;
  }

  {  // Name: nine bytes lie between the marker and the cut.
    const long long p = at(kNameMarker, body);
    scratch = cut(body, p + 16, 6);
    const long long count = fifthByteIs(scratch, '"') ? 4 : 6;
    out.name = cut(body, p + 16, count) + std::string(kTwoSpaces);
  }

  {  // Price: right after the marker.
    const long long p = at(kPriceMarker, body);
    scratch = cut(body, p + 10, 5);
    const long long count = fifthByteIs(scratch, '<') ? 4 : 5;
    out.price = cut(body, p + 10, count);
  }

  {  // Change: fifteen bytes lie between the marker and the cut.
    const long long p = at(kChangeMarker, body);
    out.change = std::string(kTwoSpaces) + cut(body, p + 27, 7);
  }
  return out;
}

std::string quoteLine(const QuoteExtraction& extraction) {
  return extraction.name + extraction.price + extraction.change;
}

}  // namespace twticker
