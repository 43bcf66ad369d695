// The words of a quote's state and details in the user's language (English in the sources,
// Traditional Chinese from the catalogue), for tooltips, the tray and notifications.
#pragma once

#include <QString>

#include "page_form/quote_state.h"

namespace twticker {

// "limit up" (漲停), "delayed" (延遲); empty for Normal.
QString stateText(QuoteState state);
// "trading" (交易中), "closed" (收盤); empty for Unknown.
QString marketText(MarketState market);
// The details after a line, as detailsText says them, in these words.
QString detailsWords(const QuoteDetails& details);

}  // namespace twticker
