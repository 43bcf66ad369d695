// The relay's pages, made from what its cache holds.
#pragma once

#include <string>
#include <string_view>

#include "quote-relay/quote_book.h"

namespace twticker::relay {

// The quote page of a code with a quote; the site's "no such stock" page for any other.
std::string quotePageOf(const QuoteBook& book, std::string_view code);

// The home page: the market index (none until its first answer) and every code with a quote.
std::string homePageOf(const QuoteBook& book);

}  // namespace twticker::relay
