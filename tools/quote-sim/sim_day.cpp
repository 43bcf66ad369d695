// The demo's day record, grown step by step with the walk.
#include "quote-sim/sim_day.h"

#include "quote-sim/ticks.h"

namespace twticker::sim {
namespace {

void add(DayRecord& record, int second, Cents price, std::int64_t volume) {
  const std::optional<DayPoint> point = dayPoint(second, price, volume, false);
  if (point && pointFits(record, *point)) record.points.push_back(*point);
}

}  // namespace

SimDay::SimDay(const Market& market, std::string date) {
  for (const SimulatedStock& stock : market.stocks()) {
    DayRecord& record = m_records[std::string(stock.listing->code)];
    record.code = stock.listing->code;
    record.date = date;
    record.reference = stock.listing->reference;
    record.limitUp = limitUp(stock.listing->reference, stock.listing->kind);
    record.limitDown = limitDown(stock.listing->reference, stock.listing->kind);
  }
  if (!market.indices().empty()) {
    DayRecord& index = m_records[std::string(kIndexRecordCode)];
    index.code = kIndexRecordCode;
    index.date = std::move(date);
    index.reference = market.indices()[0].listing->reference;
  }
}

void SimDay::record(const Market& market) {
  const int second = kDayOpenSecond + m_steps * kDayStepSeconds;
  if (second > kDayCloseSecond) return;
  ++m_steps;
  for (const SimulatedStock& stock : market.stocks()) {
    add(m_records[std::string(stock.listing->code)], second, stock.price, stock.volume);
  }
  if (!market.indices().empty()) {
    add(m_records[std::string(kIndexRecordCode)], second, market.indices()[0].value, 0);
  }
}

std::optional<std::string> SimDay::recordText(std::string_view code) const {
  const auto it = m_records.find(code);
  if (it == m_records.end()) return std::nullopt;
  return writeDayRecord(it->second);
}

}  // namespace twticker::sim
