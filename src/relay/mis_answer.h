// The exchange's quote service's JSON answer, checked field by field before anything uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "relay/mis_prices.h"
#include "relay/state_fields.h"
#include "site/format.h"
#include "site/pages.h"

namespace twticker::relay {

using site::Cents;

// The market index's code in the service's answers ("tse_t00.tw" in a query).
inline constexpr std::string_view kIndexCode = "t00";

// One entry of the answer's msgArray.
struct MisQuote {
  std::string exchange;               // "tse" or "otc"
  std::string code;                   // "c"
  std::string nameUtf8;               // "n", at most kMaxNameBytes
  std::optional<Cents> lastTrade;     // "z"; none when the latest snapshot has no trade ("-")
  std::optional<Trade> trade;         // "trade": the last trade, whatever the snapshot
  Cents previousClose = 0;            // "y"
  std::optional<Cents> limitUp;       // "u" (stocks only), when the limits are usable
  std::optional<Cents> limitDown;     // "w" (stocks only), when the limits are usable
  std::vector<BookLevel> bids, asks;  // the best five: "b" with "g", "a" with "f"
  // The first of "b" and of "a"; "o", "h", "l" and "v" (in lots), when given.
  site::QuoteFigures figures;
  std::string timeOfDay;    // "HH:MM" of "t"
  std::string date;         // "d", YYYYMMDD, may be empty
  StateFields stateFields;  // trial, halt, postponed session, time with seconds
};

// An entry refused on its own; the rest of the answer stands.
struct DroppedEntry {
  std::string code;  // its "c" when that was text of at most kMaxEntryCodeBytes, else empty
  std::string why;
};

struct MisAnswer {
  std::vector<MisQuote> quotes;
  std::vector<DroppedEntry> dropped;
  // Whether the market index's entry (tse, t00) was in msgArray, good or dropped: an answer
  // without it is cut short somewhere and says nothing about the codes it lacks.
  bool indexPresent = false;
  // rtcode "9999": the service no longer knows our cookies; new ones are wanted, no back-off.
  bool cookiesLost = false;
  std::string error;  // empty when the answer is good; else why it is not
};

// An answer over this many bytes is refused before it is read further (the service's largest
// batch of a few hundred codes is well under 1 MB).
inline constexpr std::size_t kMaxAnswerBytes = 4 * 1024 * 1024;
// More entries than one query ever asks for (kMaxCodesPerQuery, each on both exchanges, and the
// index); counted as they are read, so a larger list is refused at the entry past this.
inline constexpr std::size_t kMaxAnswerEntries = 1024;
// The service's texts are short; a longer string in a field the relay reads is no answer of its.
inline constexpr std::size_t kMaxJsonStringBytes = 4096;
// A string in a field the relay skips may run longer (the service adds fields now and then)
// before the answer is refused.
inline constexpr std::size_t kMaxSkippedStringBytes = 64 * 1024;
// A code longer than this in an entry is none the relay asked for.
inline constexpr std::size_t kMaxEntryCodeBytes = 16;
// JSON nesting deeper than the answer's own (object, array, object, value) is refused.
inline constexpr std::size_t kMaxJsonDepth = 8;
// A short name longer than this is cut (at a character boundary): the pages show three.
inline constexpr std::size_t kMaxNameBytes = 64;

// Reads the service's answer in one pass: a JSON object with rtcode "0000" and a msgArray.
// Text that is no JSON, another rtcode, or a cap crossed makes the whole answer bad. Each entry
// is checked on its own and dropped, with the reason, unless it carries c, ex (tse or otc), a
// name of UTF-8 text without control characters, a positive y, z as "-" or a positive price, and
// a possible time of day t. The rest is checked field by field, a field refused named in the
// state's `ignored`: the day's limits u and w are kept only when they can be the exchange's
// (limitsUsable); z, the trade, the trial price, bids, asks, open, high and low outside them
// (without them: far from y) are left out, as is a trade later than `moment` on its day.
MisAnswer parseMisAnswer(std::string_view body,
                         const std::optional<AnswerMoment>& moment = std::nullopt);

using site::tickAt;

// "13:30:00" or "13:30" as "13:30"; empty for anything else (hour 24, no second colon, ...).
std::string timeOfDayOf(std::string_view t);

// "545.0000" as 54500: digits, an optional point and more digits; decimals past two are cut.
std::optional<Cents> parseCents(std::string_view text);

}  // namespace twticker::relay
