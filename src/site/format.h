// Number and text formats of the quote pages: prices, change cells, volumes, escaped text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "page_form/page_form.h"

namespace twticker::site {

// Prices and index points in hundredths.
using Cents = std::int64_t;

// The price step of a stock at `price` on the exchanges (0.01 below 10, up to 5 from 1000 on).
Cents tickAt(Cents price);

// "1,234,567.89" style: `decimals` of 0 or 2, thousands grouped when `grouped`.
std::string decimal(Cents value, int decimals, bool grouped = false);

// A price as local quote pages print it: two decimals below 1000, whole from 1000 on (the tick
// there is 5, so nothing is lost).
std::string priceText(Cents price);

// Big5 "－" for a cell without a value (an empty bid or ask, no volume). The change cell's signs
// "△" and "▽" are the ticker's markers, kRiseMarker and kFallMarker of page_form/page_form.h.
inline constexpr std::string_view kNoPrice = "\xA1\xD0";

// The Big5 text of a quote page's change cell: the sign (kRiseMarker or kFallMarker), then the
// amount with two decimals; an unchanged price is "0.00" with no sign. Blanks pad the amount to
// kChangeAmountWidth bytes and the cell to kChangeCellWidth, so the ticker's cut ends inside it.
std::string changeCellText(Cents price, Cents reference);

// Font colour of the change cell: red for a rise, green for a fall, black when unchanged.
std::string_view changeColour(Cents price, Cents reference);

// An index movement for the home page's change cell: two decimals, blanks up to
// kIndexChangeWidth bytes.
std::string indexChangeText(Cents value, Cents reference);

// A name as a page may carry it: the markup characters < > & " ' become the full-width Big5
// forms ＜ ＞ ＆ ” ’, so that a name can open no tag, attribute or entity, and the bytes the
// ticker cuts from the page are still the name's. No Big5 trail byte is below 0x40, so a
// two-byte character is never taken for one of these.
std::string harmlessName(std::string_view big5);

// A requested code as it may be echoed in a page: letters, digits, "-", "." and "_" only, at
// most 16 bytes; everything else is dropped.
std::string echoableCode(std::string_view code);

}  // namespace twticker::site
