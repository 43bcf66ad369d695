// The simulated quote site: the simulated market's pages behind the shared routing.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "quote-sim/market.h"
#include "quote-sim/sim_day.h"
#include "site/http.h"

namespace twticker::sim {

using site::Request;
using site::Response;

// "/" is the home page, "/q/q?s=CODE" a quote page (a code the market does not know gets a page
// whose line reads "CODE  查無", an empty code one whose line is blank), "/q/d?s=CODE" the code's
// day record from `day` when given, anything else the not-found page. GET and HEAD only.
// With `clockTime` ("HH:MM:SS") the pages carry their state element.
Response answer(const Request& request, const Market& market, std::string_view timeOfDay,
                std::string_view clockTime = {}, const SimDay* day = nullptr);

// "HH:MM" in Taipei (UTC+8, no daylight saving time) at the given moment.
std::string taipeiTimeOfDay(std::time_t moment);
// The day there: "YYYYMMDD".
std::string taipeiDate(std::time_t moment);
// The same with its seconds: "HH:MM:SS".
std::string taipeiClockTime(std::time_t moment);

}  // namespace twticker::sim
