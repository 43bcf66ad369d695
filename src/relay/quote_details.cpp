// A code's page data with its state.
#include "relay/quote_details.h"

#include <optional>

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

namespace {

bool closedOn(const PageMoment& moment, std::chrono::sys_days day) {
  if (moment.closedDay) return moment.closedDay(day);
  return std::chrono::weekday(day).iso_encoding() >= 6;
}

// The last answer's moment in Taipei; none for a quote without one.
std::optional<TaipeiTime> answeredIn(const ServiceStockQuote& q) {
  if (q.answeredWall == std::chrono::system_clock::time_point{}) return std::nullopt;
  return taipeiTime(q.answeredWall);
}

bool inSession(int second) {
  const MarketState market = marketStateAt(second, false);
  return market == MarketState::Trial || market == MarketState::Open;
}

}  // namespace

std::string taipeiClockText(std::chrono::system_clock::time_point at) {
  const int second = taipeiTime(at).second;  // 0 to 86399
  const auto two = [](int n) {
    return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
  };
  return two(second / 3600) + ":" + two(second / 60 % 60) + ":" + two(second % 60);
}

site::StockPageData pageDataWithState(std::string_view code, const ServiceStockQuote& q,
                                      const PageMoment& moment) {
  site::StockPageData page = pageData(code, q);
  StateInputs inputs{q.lastTrade, q.figures.bid, q.figures.ask,
                     q.limitUp,   q.limitDown,   q.stateFields};
  const std::optional<TaipeiTime> answered = answeredIn(q);
  const auto answeredDay = answered ? std::chrono::sys_days(answered->day) : moment.today;
  if (answered && answeredDay == moment.today) inputs.answeredSecond = answered->second;
  const StateOutcome outcome = quoteStateOf(inputs, moment.taipeiSecond);
  QuoteDetails details;
  details.state = outcome.state;
  details.market = moment.market;
  // The quote's time is its last trade's; the answer's own only without one.
  details.time = q.lastTrade && !q.lastTradeTime.empty() ? q.lastTradeTime : q.stateFields.time;
  details.resume = outcome.resume;
  details.source = q.priceSource;
  details.bids = depthOf(q.bids);
  details.asks = depthOf(q.asks);
  // A trial price stays the price shown while it is stale: the page keeps what it last said.
  if (outcome.state == QuoteState::Trial) {
    showTrial(q, outcome, page, details);
    details.time = q.stateFields.time;
  }
  const bool trading = moment.market == MarketState::Trial || moment.market == MarketState::Open;
  const bool answeredInSession =
      answered && inSession(answered->second) && !closedOn(moment, answeredDay);
  const auto age = moment.now - q.answeredAt;
  if ((trading || answeredInSession) && isStale(age, moment.staleAfter)) {
    details.state = QuoteState::Stale;
    details.resume.clear();
    details.staleSeconds =
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(age).count());
    details.reason = moment.trouble.reason;
    details.waitMinutes = moment.trouble.waitMinutes;
    if (answered) details.since = taipeiClockText(q.answeredWall);
  }
  page.details = std::move(details);
  return page;
}

}  // namespace twticker::relay
