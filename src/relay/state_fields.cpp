// The service's state fields of one entry, each checked on its own.
#include "relay/state_fields.h"

#include "relay/mis_answer.h"

namespace twticker::relay {
namespace {

// "rt" when the exchange gives no time for a halt to end.
constexpr std::string_view kNoResumeTime = "99:99:99";

// A field the service sends as "-" or "" when it has nothing to say.
bool blank(const std::string* text) { return !text || text->empty() || *text == "-"; }

void readTrial(const FieldLookup& field, Cents low, Cents high, StateFields& s) {
  const std::string* ts = field("ts");
  if (blank(ts) || *ts == "0") return;
  if (*ts != "1") return s.ignored.push_back("ts");
  s.trial = true;
  const std::string* pz = field("pz");
  if (blank(pz)) return;
  const auto price = parseCents(*pz);
  if (price && *price >= low && *price <= high && *price > 0) {
    s.trialPrice = price;
  } else {
    s.ignored.push_back("pz");
  }
}

void readHalt(const FieldLookup& field, StateFields& s) {
  const std::string* st = field("st");
  if (blank(st)) return;
  if (!isClockTime(*st)) return s.ignored.push_back("st");
  s.haltedSince = *st;
  const std::string* rt = field("rt");
  if (blank(rt) || *rt == kNoResumeTime) return;
  if (isClockTime(*rt)) {
    s.resumeAt = *rt;
  } else {
    s.ignored.push_back("rt");
  }
}

}  // namespace

std::optional<Postponed> postponedOf(std::string_view ip) {
  if (ip.size() != 1) return std::nullopt;
  switch (ip[0]) {
    case '0':
    case '1':
    case '2':
      return Postponed::None;
    case '4':
      return Postponed::Close;
    case '5':
      return Postponed::Open;
    case '6':
      return Postponed::Unclaimed;
    default:
      return std::nullopt;
  }
}

StateFields readStateFields(const FieldLookup& field, Cents low, Cents high) {
  StateFields s;
  if (const std::string* t = field("t")) {
    s.time = t->size() == 5 ? *t + ":00" : *t;
    if (!isClockTime(s.time)) s.time.clear();
  }
  readTrial(field, low, high, s);
  readHalt(field, s);
  if (const std::string* ip = field("ip"); !blank(ip)) {
    if (const auto postponed = postponedOf(*ip)) {
      s.postponed = *postponed;
    } else {
      s.ignored.push_back("ip");
    }
  }
  return s;
}

}  // namespace twticker::relay
