// The relay's pages, made from what its cache holds.
#include "relay/relay_pages.h"

#include <vector>

#include "page_form/page_form.h"
#include "relay/codes.h"
#include "site/page_templates.h"
#include "site/pages.h"

namespace twticker::relay {
namespace {

// The bytes (kIndexWordsWidth) a ticker's caption takes from the index cell: "加權指數 " and the
// word, blank-padded.
std::string indexWords(std::string_view word) {
  std::string words = site::ownBig5("加權指數 " + std::string(word));
  words.resize(kIndexWordsWidth, ' ');
  return words;
}

}  // namespace

std::string quotePageOf(const QuoteBook& book, std::string_view code, bool serviceFailing,
                        const PageMoment* moment) {
  const CodeState state = isClientCode(code) ? book.state(code) : CodeState::Unknown;
  if (state == CodeState::Known) {
    if (const ServiceStockQuote* q = book.quote(code)) {
      return site::quotePage(moment ? pageDataWithState(code, *q, *moment) : pageData(code, *q),
                             site::Origin::Relayed);
    }
  }
  const std::string_view word = state == CodeState::Unknown ? kUnknownWord
                                : serviceFailing            ? kOfflineWord
                                                            : kWaitingWord;
  std::string why;
  if (word == kOfflineWord && moment && !moment->trouble.reason.empty()) {
    // Offline: why, and when the service last answered well.
    QuoteDetails details;
    details.market = moment->market;
    details.reason = moment->trouble.reason;
    details.waitMinutes = moment->trouble.waitMinutes;
    details.since = moment->trouble.lastGood;
    why = site::stateElement(details);
  }
  return site::statusQuotePage(code, site::ownBig5(word), site::Origin::Relayed, why);
}

std::string homePageOf(const QuoteBook& book, bool serviceFailing, MarketState market) {
  const auto known = book.knownQuotes();
  std::vector<site::StockRowData> stocks;
  for (const auto& [code, q] : known) {
    stocks.push_back({code, q->nameBig5, q->price, q->previousClose});
  }
  const ServiceIndexQuote* index = book.index();
  if (!index) {
    return site::statusHomePage(stocks, indexWords(serviceFailing ? kOfflineWord : kWaitingWord),
                                site::Origin::Relayed, market);
  }
  const std::vector<site::IndexRowData> indices{
      {index->nameBig5, index->value, index->previousClose}};
  return site::homePage(indices, stocks, index->timeOfDay, site::Origin::Relayed, market);
}

}  // namespace twticker::relay
