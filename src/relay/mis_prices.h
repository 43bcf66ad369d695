// The prices of one entry of the service's answer: the tick grid, the day's limits when they can
// be the exchange's, the best five and the last trade, each checked on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "page_form/quote_state.h"
#include "site/format.h"

namespace twticker::relay {

using site::Cents;

// The price step at `price` for `code`: a fund's (an ETF's, codes from "0") is 0.01 below 50 and
// 0.05 from there; a stock's that of site::tickAt. Warrants (also from "0") step on a grid that
// the fund's holds.
Cents gridTickAt(Cents price, std::string_view code);
bool onTickGrid(Cents price, std::string_view code);

// Whether the day's limits can be the exchange's: down below up, both on the tick grid, and one
// reference price from which ten percent up rounds down to `up` and ten percent down rounds up to
// `down`. The reference is not taken from "y": on an ex-dividend day it lies below yesterday's
// close.
bool limitsUsable(Cents up, Cents down, std::string_view code);

// The prices an entry may hold: within its usable limits, else within kUnlimitedReach of its
// reference either way.
struct PriceRange {
  Cents low = 1;
  Cents high = std::numeric_limits<Cents>::max();
  bool contains(Cents price) const { return price >= low && price <= high; }
};
// A price more than this many times off the reference, up or down, is none of the day's when the
// limits do not say (a newly listed stock trades without limits for its first days).
inline constexpr Cents kUnlimitedReach = 10;
PriceRange unlimitedRange(Cents reference);

// One level of the best five: a price (0: a market order, 市價) and its volume in lots.
struct BookLevel {
  Cents price = 0;
  std::int64_t lots = 0;
  bool operator==(const BookLevel&) const = default;
};
// The levels of a side the service gives and the page carries (五檔).
inline constexpr std::size_t kMaxBookLevels = kMaxDepthLevels;

// The levels of "1060.0000_1055.0000_" with volumes "5_7_", best first: kMaxBookLevels at most
// (the rest is not read); "-" or nothing is an empty side. A level whose price is off the tick
// grid or out of `range`, or whose volume is no count of lots, is left out; `refused` says so.
std::vector<BookLevel> bookLevels(const std::string* prices, const std::string* volumes,
                                  const PriceRange& range, std::string_view code, bool& refused);

// Lots as the service writes them: digits only ("35", "35.0000" as 35), at most nine.
std::optional<std::int64_t> parseLots(std::string_view text);

// The last trade whatever the snapshot ("trade": time, price, volume).
struct Trade {
  Cents price = 0;
  std::string time;                  // "HH:MM:SS"
  std::optional<std::int64_t> lots;  // its volume, when it was a count
};

// Taipei's date (YYYYMMDD) and second of the day when an answer came, for what a trade may say.
struct AnswerMoment {
  std::string date;
  int second = 0;
};
// The machine's clock may lag the exchange's by this much before a trade reads as one of the
// future.
inline constexpr int kTradeClockSlackSeconds = 60;

// The fields of "trade" by their keys ("t", "z", "v"); none when absent.
struct TradeFields {
  const std::string* time = nullptr;
  const std::string* price = nullptr;
  const std::string* lots = nullptr;
};

// The trade of an entry dated `date`, or none: a time that is no clock time, before the open
// (09:00) or, on the answer's own day, later than its moment (with the slack); a price that is
// none or out of `range`. A volume that is no count leaves the trade without one. The keys of
// the fields refused go to `ignored` ("trade.t", "trade.z", "trade.v").
std::optional<Trade> readTrade(const TradeFields& fields, const PriceRange& range,
                               std::string_view date, const std::optional<AnswerMoment>& moment,
                               std::vector<std::string>& ignored);

}  // namespace twticker::relay
