// Number and text formats of the quote pages.
#include "site/format.h"

#include <cstdlib>

namespace twticker::site {
namespace {

void padTo(std::string& text, std::size_t bytes) {
  if (text.size() < bytes) text.append(bytes - text.size(), ' ');
}

std::string grouped(std::string digits) {
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), 1, ',');
  }
  return digits;
}

}  // namespace

std::string decimal(Cents value, int decimals, bool group) {
  const bool negative = value < 0;
  const Cents magnitude = negative ? -value : value;
  std::string whole = std::to_string(magnitude / 100);
  if (group) whole = grouped(whole);
  // Appended piece by piece: GCC 12 at -O3 warns falsely about "-" + std::string.
  std::string text;
  if (negative) text += '-';
  text += whole;
  if (decimals == 2) {
    const Cents fraction = magnitude % 100;
    text += fraction < 10 ? ".0" : ".";
    text += std::to_string(fraction);
  }
  return text;
}

Cents tickAt(Cents price) {
  if (price < 1000) return 1;
  if (price < 5000) return 5;
  if (price < 10000) return 10;
  if (price < 50000) return 50;
  if (price < 100000) return 100;
  return 500;
}

std::string priceText(Cents price) { return decimal(price, price >= 100000 ? 0 : 2); }

std::string changeCellText(Cents price, Cents reference) {
  if (price == reference) {
    std::string text = "0.00";
    padTo(text, kChangeCellWidth);
    return text;
  }
  const Cents amount = price > reference ? price - reference : reference - price;
  // The sign takes two bytes in Big5, the amount the rest of the cell.
  static_assert(kRiseMarker.size() + kChangeAmountWidth == kChangeCellWidth);
  std::string digits = decimal(amount, 2);
  padTo(digits, kChangeAmountWidth);
  return std::string(price > reference ? kRiseMarker : kFallMarker) + digits;
}

std::string_view changeColour(Cents price, Cents reference) {
  if (price > reference) return "#ff0000";
  if (price < reference) return "#009900";
  return "#000000";
}

std::string indexChangeText(Cents value, Cents reference) {
  std::string text = decimal(std::abs(value - reference), 2);
  padTo(text, kIndexChangeWidth);
  return text;
}

std::string harmlessName(std::string_view big5) {
  std::string out;
  out.reserve(big5.size());
  for (const char c : big5) {
    switch (c) {
      case '<':
        out += "\xA1\xD5";
        break;
      case '>':
        out += "\xA1\xD6";
        break;
      case '&':
        out += "\xA1\xAE";
        break;
      case '"':
        out += "\xA1\xA8";
        break;
      case '\'':
        out += "\xA1\xA6";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string echoableCode(std::string_view code) {
  std::string out;
  for (const char c : code) {
    const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                      c == '-' || c == '.' || c == '_';
    if (keep && out.size() < 16) out += c;
  }
  return out;
}

}  // namespace twticker::site
