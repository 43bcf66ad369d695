// The fields of the service's answer that say what a code is doing: trial matching, halts,
// postponed sessions and the quote's time with seconds. Each is checked on its own; a malformed
// one is left out (and named), never read as another state.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock_time.h"
#include "site/format.h"

namespace twticker::relay {

using site::Cents;

// What "ip" says of the session of a code: the exchange postpones an open or a close when a price
// would move too far at once.
enum class Postponed {
  None,
  Open,       // 延後開盤
  Close,      // 延後收盤
  Unclaimed,  // 延後: postponed, without saying which (drawn as the two are, but never described)
};

struct StateFields {
  std::string time;                 // "HH:MM:SS" of "t" ("HH:MM" reads as "HH:MM:00")
  bool trial = false;               // "ts" is "1": the snapshot is a trial match
  std::optional<Cents> trialPrice;  // "pz" during a trial, within the day's limits
  std::string haltedSince;          // "st", "HH:MM:SS": trading halted since then
  std::string resumeAt;             // "rt", "HH:MM:SS"; empty: no resume time known
  Postponed postponed = Postponed::None;
  std::vector<std::string> ignored;  // the keys of state fields that were malformed
};

// A field of the entry by its key; none when the entry lacks it.
using FieldLookup = std::function<const std::string*(std::string_view key)>;

// The state fields of one entry whose prices lie within [low, high] (its limits with a tick of
// slack). "t" is known to be a time of day already.
StateFields readStateFields(const FieldLookup& field, Cents low, Cents high);

// The meanings of "ip": 4 the close postponed, 5 the open postponed, 6 postponed without saying
// which; 1 and 2 (the price's trend, down and up) and 0 (what entries without either carry, the
// index's too) say nothing of the session. Any other value has no described meaning and is none
// of them.
std::optional<Postponed> postponedOf(std::string_view ip);

}  // namespace twticker::relay
