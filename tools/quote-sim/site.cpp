// The simulated quote site: the market's moment as pages.
#include "quote-sim/site.h"

#include <cstdio>

#include "page_form/page_form.h"
#include "quote-sim/pages.h"
#include "site/site.h"

namespace twticker::sim {
namespace {

class MarketPages : public site::PageSource {
 public:
  MarketPages(const Market& market, std::string_view timeOfDay, std::string_view clockTime,
              const SimDay* day)
      : m_market(market), m_timeOfDay(timeOfDay), m_clockTime(clockTime), m_day(day) {}
  std::string home() const override {
    return homePage(m_market.indices(), m_market.stocks(), m_timeOfDay, m_clockTime);
  }
  std::string quote(std::string_view code) const override {
    const SimulatedStock* stock = m_market.find(code);
    // An unknown code reads as words on the line, as the relay's does: "9999  查無".
    if (stock == nullptr) return site::statusQuotePage(code, site::ownBig5(kUnknownCodeWord));
    return quotePage(*stock, m_timeOfDay, m_clockTime);
  }
  site::Origin origin() const override { return site::Origin::Simulated; }
  std::string_view software() const override { return "quote-sim"; }
  std::optional<std::string> dayRecord(std::string_view code) const override {
    return m_day ? m_day->recordText(code) : std::nullopt;
  }

 private:
  const Market& m_market;
  std::string_view m_timeOfDay;
  std::string_view m_clockTime;
  const SimDay* m_day;
};

}  // namespace

Response answer(const Request& request, const Market& market, std::string_view timeOfDay,
                std::string_view clockTime, const SimDay* day) {
  return site::answer(request, MarketPages(market, timeOfDay, clockTime, day));
}

std::string taipeiTimeOfDay(std::time_t moment) {
  return taipeiClockTime(moment).substr(0, kTimeOfDayWidth);
}

std::string taipeiDate(std::time_t moment) {
  const std::time_t taipei = moment + 8 * 3600;
  std::tm parts{};
  gmtime_r(&taipei, &parts);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", (parts.tm_year + 1900) % 10000,
                (parts.tm_mon + 1) % 100, parts.tm_mday % 100);
  return text;
}

std::string taipeiClockTime(std::time_t moment) {
  const std::time_t taipei = moment + 8 * 3600;
  std::tm parts{};
  gmtime_r(&taipei, &parts);
  char text[12];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", parts.tm_hour % 24, parts.tm_min % 60,
                parts.tm_sec % 60);
  return text;
}

}  // namespace twticker::sim
