// A code's page data with its state.
#include "relay/quote_details.h"

namespace twticker::relay {
namespace {

std::vector<DepthLevel> depthOf(const std::vector<BookLevel>& levels) {
  std::vector<DepthLevel> depth;
  for (const BookLevel& level : levels) {
    if (depth.size() == kMaxDepthLevels) break;
    depth.push_back(
        {level.price == 0 ? "0" : site::priceText(level.price), std::to_string(level.lots)});
  }
  return depth;
}

// While a trial shows: its price, else the last trade, else the reference; never the best bid,
// which is no match.
void showTrial(const ServiceStockQuote& q, const StateOutcome& outcome, site::StockPageData& page,
               QuoteDetails& details) {
  if (outcome.shownPrice) {
    page.price = *outcome.shownPrice;
    details.source = PriceSource::Trial;
  } else if (q.lastTrade) {
    page.price = *q.lastTrade;
    details.source = PriceSource::Trade;
  } else {
    page.price = q.previousClose;
    details.source = PriceSource::Reference;
  }
}

}  // namespace

site::StockPageData pageDataWithState(std::string_view code, const ServiceStockQuote& q,
                                      const PageMoment& moment) {
  site::StockPageData page = pageData(code, q);
  const StateOutcome outcome =
      quoteStateOf(StateInputs{q.lastTrade, q.bestBid, q.bestAsk, q.limitUp, q.limitDown, q.fields},
                   moment.taipeiSecond);
  QuoteDetails details;
  details.state = outcome.state;
  details.market = moment.market;
  // The quote's time is its last trade's; the answer's own only without one.
  details.time = q.lastTrade && !q.lastTradeTime.empty() ? q.lastTradeTime : q.fields.time;
  details.resume = outcome.resume;
  details.source = q.priceSource;
  details.bids = depthOf(q.bids);
  details.asks = depthOf(q.asks);
  // A trial price stays the price shown while it is stale: the page keeps what it last said.
  if (outcome.state == QuoteState::Trial) {
    showTrial(q, outcome, page, details);
    details.time = q.fields.time;
  }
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
