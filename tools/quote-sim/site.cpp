// The simulated quote site's routing.
#include "quote-sim/site.h"

#include <cstdio>

#include "quote-sim/pages.h"

namespace twticker::sim {

Response answer(const Request& request, const Market& market, std::string_view timeOfDay) {
  const bool head = request.method == "HEAD";
  if (request.method != "GET" && !head) return {501, notFoundPage(), true};
  const std::string_view path = pathOf(request.target);
  Response response;
  response.withBody = !head;
  if (path == "/" || path == "/index.html") {
    response.body = homePage(market.indices(), market.stocks(), timeOfDay);
  } else if (path == kQuotePath) {
    const std::string code = queryValue(request.target, "s").value_or("");
    const StockQuote* stock = market.find(code);
    response.body = stock ? quotePage(*stock, timeOfDay) : unknownCodePage(code);
  } else {
    response.status = 404;
    response.body = notFoundPage();
  }
  return response;
}

std::string taipeiTimeOfDay(std::time_t moment) {
  const std::time_t taipei = moment + 8 * 3600;
  std::tm parts{};
  gmtime_r(&taipei, &parts);
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", parts.tm_hour % 24, parts.tm_min % 60);
  return text;
}

}  // namespace twticker::sim
