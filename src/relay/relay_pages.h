// The relay's pages, made from what its cache holds.
#pragma once

#include <string>
#include <string_view>

#include "page_form/page_form.h"
#include "relay/quote_book.h"
#include "relay/quote_details.h"

namespace twticker::relay {

// The quote page of a code with a quote. Any other code gets a page that says in words why it
// has none: unknown to both exchanges ("查無"), the service out of reach ("離線", when
// `serviceFailing`), or its first answer still on the way ("稍候"). With a `moment` the quote's
// page carries the state element.
std::string quotePageOf(const QuoteBook& book, std::string_view code, bool serviceFailing = false,
                        const PageMoment* moment = nullptr);

// The home page: the market index and every code with a quote. Until the index's first answer
// the index's cell says so in words ("加權指數 稍候", or "加權指數 離線" while the service fails).
// A known `market` adds the state element with it.
std::string homePageOf(const QuoteBook& book, bool serviceFailing = false,
                       MarketState market = MarketState::Unknown);

// What a page says for a code without a quote and for an index not yet known (UTF-8 here; the
// pages carry them in Big5).
inline constexpr std::string_view kUnknownWord = kUnknownCodeWord;
inline constexpr std::string_view kOfflineWord = "離線";
inline constexpr std::string_view kWaitingWord = kWaitingCodeWord;

}  // namespace twticker::relay
