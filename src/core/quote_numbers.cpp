// The price and the day's change read out of a quote line's cut pieces, as exact decimals.
#include "core/quote_numbers.h"

#include "core/change_tone.h"
#include "page_form/page_form.h"

namespace twticker {
namespace {

// The most whole digits a line's five-byte price or change amount can hold.
constexpr int kLineWholeDigits = 5;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view skipBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// The number at the start of `text`, which may be followed by blanks or by the start of a tag
// (a short price or amount is cut together with the "<" after it), nothing else.
std::optional<Decimal> leadingNumber(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && (isDigit(text[end]) || text[end] == '.')) ++end;
  const std::string_view rest = text.substr(end);
  const std::string_view afterBlanks = skipBlanks(rest);
  if (!afterBlanks.empty() && afterBlanks.front() != '<') return std::nullopt;
  return parseDecimal(text.substr(0, end), kLineWholeDigits);
}

}  // namespace

std::optional<Decimal> parseDecimal(std::string_view text, int maxWholeDigits) {
  Decimal whole = 0;
  Decimal fraction = 0;
  int wholeDigits = 0;
  int places = 0;
  bool point = false;
  for (const char c : text) {
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
    } else if (!isDigit(c)) {
      return std::nullopt;
    } else if (point) {
      if (++places > kMaxDecimalPlaces) return std::nullopt;
      fraction = fraction * 10 + (c - '0');
    } else {
      if (++wholeDigits > maxWholeDigits) return std::nullopt;
      whole = whole * 10 + (c - '0');
    }
  }
  if (wholeDigits + places == 0) return std::nullopt;
  for (int i = places; i < kMaxDecimalPlaces; ++i) fraction *= 10;
  return whole * kDecimalScale + fraction;
}

std::string decimalText(Decimal value) {
  std::string text;
  if (value < 0) text += '-';
  const Decimal magnitude = value < 0 ? -value : value;
  text += std::to_string(magnitude / kDecimalScale);
  Decimal fraction = magnitude % kDecimalScale;
  if (fraction == 0) return text;
  std::string digits = std::to_string(fraction);
  digits.insert(0, static_cast<std::size_t>(kMaxDecimalPlaces) - digits.size(), '0');
  while (digits.back() == '0') digits.pop_back();
  return text + '.' + digits;
}

QuoteNumbers readQuoteNumbers(std::string_view pricePiece, std::string_view changePiece) {
  QuoteNumbers numbers;
  numbers.price = leadingNumber(skipBlanks(pricePiece));

  std::string_view change = skipBlanks(changePiece);
  int sign = 0;
  if (change.starts_with(kRiseMarker)) {
    sign = 1;
  } else if (change.starts_with(kFallMarker)) {
    sign = -1;
  }
  if (sign != 0) change.remove_prefix(2);
  const std::optional<Decimal> amount = leadingNumber(change);
  if (!amount) return numbers;
  if (sign == 0 && *amount != 0) return numbers;  // a sign was there once, but is cut away
  numbers.change = sign < 0 ? -*amount : *amount;
  return numbers;
}

}  // namespace twticker
