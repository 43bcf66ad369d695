// A code's page data with its state.
#include "relay/quote_details.h"

#include <optional>

namespace twticker::relay {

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
  StateInputs inputs{q.lastTrade, q.bestBid, q.bestAsk, q.limitUp, q.limitDown, q.fields};
  const std::optional<TaipeiTime> answered = answeredIn(q);
  const auto answeredDay = answered ? std::chrono::sys_days(answered->day) : moment.today;
  if (answered && answeredDay == moment.today) inputs.answeredSecond = answered->second;
  const StateOutcome outcome = quoteStateOf(inputs, moment.taipeiSecond);
  QuoteDetails details;
  details.state = outcome.state;
  details.market = moment.market;
  details.time = q.fields.time;
  details.resume = outcome.resume;
  // A trial price stays the price shown while it is stale: the page keeps what it last said.
  if (outcome.shownPrice) page.price = *outcome.shownPrice;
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
  page.state = std::move(details);
  return page;
}

}  // namespace twticker::relay
