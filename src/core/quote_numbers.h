// The price and the day's change read out of a quote line's cut pieces, as exact decimals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace twticker {

// A decimal number in whole ten-thousandths: exact for every price a line can show (five bytes)
// and for thresholds with up to four decimals, so no comparison depends on rounding.
using Decimal = std::int64_t;
inline constexpr Decimal kDecimalScale = 10000;
inline constexpr int kMaxDecimalPlaces = 4;

// Digits with at most one point ("1100", "52.35", "1234." as a cut leaves it, ".5"), at most
// `maxWholeDigits` before the point and four after it; anything else is no number.
std::optional<Decimal> parseDecimal(std::string_view text, int maxWholeDigits);

// The shortest text of the number: "1100", "52.5", "-0.25".
std::string decimalText(Decimal value);

struct QuoteNumbers {
  std::optional<Decimal> price;   // none when the price piece holds no number
  std::optional<Decimal> change;  // signed by the marker; none when it cannot be told
};

// Reads the price piece (at most five bytes, maybe cut inside its decimals or followed by the
// start of a tag) and the change piece (two spaces and seven bytes: a rise or fall marker and the
// amount, or a bare "0.00" for a flat line). A non-zero amount without a whole marker in front of
// it has no sign to go by, so it counts as no change at all.
QuoteNumbers readQuoteNumbers(std::string_view pricePiece, std::string_view changePiece);

}  // namespace twticker
