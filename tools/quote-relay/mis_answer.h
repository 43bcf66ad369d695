// The exchange's quote service's JSON answer, checked field by field before anything uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quote-site/format.h"

namespace twticker::relay {

using site::Cents;

// The market index's code in the service's answers ("tse_t00.tw" in a query).
inline constexpr std::string_view kIndexCode = "t00";

// One entry of the answer's msgArray.
struct MisQuote {
  std::string exchange;                  // "tse" or "otc"
  std::string code;                      // "c"
  std::string nameUtf8;                  // "n", at most kMaxNameBytes
  std::optional<Cents> lastTrade;        // "z"; none when the latest snapshot has no trade ("-")
  Cents previousClose = 0;               // "y"
  std::optional<Cents> limitUp;          // "u" (stocks only)
  std::optional<Cents> limitDown;        // "w" (stocks only)
  std::optional<Cents> bestBid;          // first of "b"
  std::optional<Cents> bestAsk;          // first of "a"
  std::optional<Cents> open, high, low;  // "o", "h", "l" when given
  std::optional<std::int64_t> volume;    // "v", lots, when given
  std::string timeOfDay;                 // "HH:MM" of "t"
  std::string date;                      // "d", YYYYMMDD, may be empty
};

struct MisAnswer {
  std::vector<MisQuote> quotes;
  std::string error;  // empty when the answer is good; else why it is not
};

// An answer over this many bytes is refused before it is read further (the service's largest
// batch of a few hundred codes is well under 1 MB).
inline constexpr std::size_t kMaxAnswerBytes = 4 * 1024 * 1024;
// More entries than the relay ever asks for (kMaxWatchedCodes, each on both exchanges).
inline constexpr std::size_t kMaxAnswerEntries = 1024;
// JSON nesting deeper than the answer's own (object, array, object, value) is refused.
inline constexpr std::size_t kMaxJsonDepth = 8;
// A short name longer than this is cut (at a character boundary): the pages show three.
inline constexpr std::size_t kMaxNameBytes = 64;

// Reads the service's answer: a JSON object with rtcode "0000" and a msgArray whose entries
// each carry c, ex (tse or otc), n, y, z (a number or "-"), t, and for stocks u and w, all as
// text; anything else makes the whole answer bad.
MisAnswer parseMisAnswer(std::string_view body);

// "545.0000" as 54500: digits, an optional point and more digits; decimals past two are cut.
std::optional<Cents> parseCents(std::string_view text);

}  // namespace twticker::relay
