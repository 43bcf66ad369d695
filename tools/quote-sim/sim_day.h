// The demo's day record: each listing's walk and the market index's, one point per step of the
// walk, the steps set on the session's clock from the open on, one per 5 s.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "page_form/day_record.h"
#include "quote-sim/market.h"

namespace twticker::sim {

// Seconds of the session between two steps of the demo's day.
inline constexpr int kDayStepSeconds = 5;

class SimDay {
 public:
  // `date` is the day's YYYYMMDD.
  SimDay(const Market& market, std::string date);

  // The market as one more step of its walk left it; past the close the day is full.
  void record(const Market& market);

  std::optional<std::string> recordText(std::string_view code) const;

 private:
  int m_steps = 0;
  std::map<std::string, DayRecord, std::less<>> m_records;
};

}  // namespace twticker::sim
