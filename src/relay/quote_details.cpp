// A code's page data with its state.
#include "relay/quote_details.h"

namespace twticker::relay {

site::StockPageData pageDataWithState(std::string_view code, const ServiceStockQuote& q,
                                      const PageMoment& moment) {
  site::StockPageData page = pageData(code, q);
  const StateOutcome outcome =
      quoteStateOf(StateInputs{q.lastTrade, q.bestBid, q.bestAsk, q.limitUp, q.limitDown, q.fields},
                   moment.taipeiSecond);
  QuoteDetails details;
  details.state = outcome.state;
  details.market = moment.market;
  details.time = q.fields.time;
  details.resume = outcome.resume;
  // A trial price stays the price shown while it is stale: the page keeps what it last said.
  if (outcome.shownPrice) page.price = *outcome.shownPrice;
  const bool trading = moment.market == MarketState::Trial || moment.market == MarketState::Open;
  const auto age = moment.now - q.answeredAt;
  if (trading && isStale(age, moment.staleAfter)) {
    details.state = QuoteState::Stale;
    details.resume.clear();
    details.staleSeconds =
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(age).count());
  }
  page.state = std::move(details);
  return page;
}

}  // namespace twticker::relay
