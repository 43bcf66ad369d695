// Quote page extraction: the four markers and their fixed offsets (page_form/page_form.h), cut
// with oneBasedPosition and oneBasedBytes.
#include "core/quote_page.h"

#include "core/byte_text.h"

namespace twticker {
namespace {

// Position of the marker as a signed offset base; 0 when missing, so the cuts fall back to the
// same offsets from the start of the body.
long long at(std::string_view marker, std::string_view body) {
  return static_cast<long long>(oneBasedPosition(marker, body));
}

// The probe test: its 5th byte exists and is the test byte. A shorter probe fails.
bool fifthByteIs(const std::string& probe, char testByte) {
  constexpr auto kAt = static_cast<std::size_t>(kProbeBytes) - 1;
  return probe.size() > kAt && probe[kAt] == testByte;
}

}  // namespace

QuoteExtraction extractQuote(std::string_view body, bool withUpdateTime) {
  QuoteExtraction out;
  std::string scratch;  // the working text the probes pass through

  if (withUpdateTime) {
    const long long p = at(kTimeMarker, body);
    scratch = oneBasedBytes(body, p + kTimeCutOffset, kTimeCutBytes);
    out.updateTime = std::string(kUpdateTimePrefix) + scratch;
  }

  {  // Name: nine bytes lie between the marker and the cut.
    const long long p = at(kNameMarker, body);
    scratch = oneBasedBytes(body, p + kNameCutOffset, kNameCutBytes);
    const long long count = fifthByteIs(scratch, kNameEndByte) ? kShortNameCutBytes : kNameCutBytes;
    out.name = oneBasedBytes(body, p + kNameCutOffset, count) + std::string(kPieceGap);
  }

  {  // Price: right after the marker.
    const long long p = at(kPriceMarker, body);
    scratch = oneBasedBytes(body, p + kPriceCutOffset, kProbeBytes);
    const long long count =
        fifthByteIs(scratch, kPriceEndByte) ? kShortPriceCutBytes : kPriceCutBytes;
    out.price = oneBasedBytes(body, p + kPriceCutOffset, count);
  }

  {  // Change: fifteen bytes lie between the marker and the cut.
    const long long p = at(kChangeMarker, body);
    out.change =
        std::string(kPieceGap) + oneBasedBytes(body, p + kChangeCutOffset, kChangeCutBytes);
  }
  return out;
}

std::string quoteLine(const QuoteExtraction& extraction) {
  return extraction.name + extraction.price + extraction.change;
}

std::optional<std::string> fullName(std::string_view body) {
  const std::size_t marker = body.find(kNameMarker);
  if (marker == std::string_view::npos) return std::nullopt;
  std::string_view rest = body.substr(marker + kNameMarker.size());
  if (!rest.starts_with(kNameGap)) return std::nullopt;
  rest = rest.substr(kNameGap.size(), kMaxFullNameBytes + 1);
  const std::size_t end = rest.find(kNameEndByte);
  if (end == 0 || end == std::string_view::npos || end > kMaxFullNameBytes) return std::nullopt;
  const std::string_view name = rest.substr(0, end);
  // Big5's second bytes are never below 0x40, so these are never part of a character.
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '<' || c == '>' || c == 0x7F) {
      return std::nullopt;
    }
  }
  return std::string(name);
}

}  // namespace twticker
