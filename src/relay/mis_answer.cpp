// The exchange's quote service's JSON answer, read in one pass with the relay's JSON reader.
#include "relay/mis_answer.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>

#include "core/clock_time.h"
#include "relay/json_reader.h"
#include "relay/log_text.h"

namespace twticker::relay {
namespace {

using Token = JsonReader::Token;

// Nine digits before the point keep every price and index far from the int64 limit.
constexpr std::size_t kMaxWholeDigits = 9;

// The text fields of one entry the relay reads; any other key is skipped.
constexpr std::string_view kEntryKeys[] = {"c", "ex", "n",  "y",  "z",  "u", "w", "t",
                                           "b", "a",  "g",  "f",  "o",  "h", "l", "v",
                                           "d", "ts", "pz", "st", "rt", "ip"};
// The entry's object of its last trade, and the keys of it the relay reads (kept in the entry's
// fields as "trade.t" and so on).
constexpr std::string_view kTradeKey = "trade";
constexpr std::string_view kTradeKeys[] = {"t", "z", "v"};

struct RawEntry {
  std::map<std::string, std::string, std::less<>> fields;
  std::string notText;          // the first known key whose value was no string
  bool nameNotUtf8 = false;     // "n" held bytes that are no UTF-8
  bool tradeMalformed = false;  // "trade" was neither an object nor "-"

  const std::string* find(std::string_view key) const {
    const auto it = fields.find(key);
    return it == fields.end() ? nullptr : &it->second;
  }
};

bool isEntryKey(std::string_view key) {
  for (const std::string_view k : kEntryKeys) {
    if (k == key) return true;
  }
  return false;
}

std::string cutName(const std::string& name) {
  if (name.size() <= kMaxNameBytes) return name;
  std::size_t end = kMaxNameBytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

// Empty, or blanks only (ASCII or the full-width U+3000): no name a line can show.
bool isBlank(std::string_view name) {
  constexpr std::string_view kFullWidthBlank = "\xE3\x80\x80";
  while (!name.empty()) {
    if (name.front() == ' ') {
      name.remove_prefix(1);
    } else if (name.starts_with(kFullWidthBlank)) {
      name.remove_prefix(kFullWidthBlank.size());
    } else {
      return false;
    }
  }
  return true;
}

// Why a name cannot stand in a page as it is; empty when it can.
std::string nameFault(const RawEntry& raw) {
  const std::string* n = raw.find("n");
  if (!n || isBlank(*n)) return "no name";
  if (raw.nameNotUtf8) return "a name that is no UTF-8";
  for (const char c : *n) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "a control character in the name";
  }
  return {};
}

std::optional<Cents> positiveCents(const std::string* text) {
  const auto value = text ? parseCents(*text) : std::nullopt;
  return value && *value > 0 ? value : std::nullopt;
}

// The first of "545.0000_544.0000_..._"; none when absent, "-" or zero.
std::optional<Cents> firstOfList(const std::string* text) {
  if (!text) return std::nullopt;
  const std::string first = text->substr(0, text->find('_'));
  return positiveCents(&first);
}

// A field the service sends as "-" or "" when it has nothing to say.
bool blank(const std::string* text) { return !text || text->empty() || *text == "-"; }

// The prices a stock's entry may hold: its day's limits when they can be the exchange's (kept in
// `q`), else a wide range about its reference. Limits given but unusable are named in `ignored`.
PriceRange stockRange(const RawEntry& raw, MisQuote& q) {
  const auto up = positiveCents(raw.find("u"));
  const auto down = positiveCents(raw.find("w"));
  if (up && down && limitsUsable(*up, *down, q.code)) {
    q.limitUp = up;
    q.limitDown = down;
    return {*down, *up};
  }
  for (const char* key : {"u", "w"}) {
    if (!blank(raw.find(key))) q.stateFields.ignored.emplace_back(key);
  }
  return unlimitedRange(q.previousClose);
}

void readPrices(const RawEntry& raw, const PriceRange& range, MisQuote& q) {
  auto within = [&](std::optional<Cents> p) { return p && range.contains(*p) ? p : std::nullopt; };
  if (q.lastTrade && !range.contains(*q.lastTrade)) {
    q.lastTrade.reset();
    q.stateFields.ignored.emplace_back("z");
  }
  q.figures.bid = within(firstOfList(raw.find("b")));
  q.figures.ask = within(firstOfList(raw.find("a")));
  bool refused = false;
  q.bids = bookLevels(raw.find("b"), raw.find("g"), range, q.code, refused);
  if (refused) q.stateFields.ignored.emplace_back("b");
  refused = false;
  q.asks = bookLevels(raw.find("a"), raw.find("f"), range, q.code, refused);
  if (refused) q.stateFields.ignored.emplace_back("a");
  q.figures.open = within(positiveCents(raw.find("o")));
  q.figures.high = within(positiveCents(raw.find("h")));
  q.figures.low = within(positiveCents(raw.find("l")));
}

void readFields(const RawEntry& raw, const std::optional<AnswerMoment>& moment, MisQuote& q);

// Reads a checked entry into `q`; returns why it cannot be used, or empty.
std::string check(const RawEntry& raw, const std::optional<AnswerMoment>& moment, MisQuote& q) {
  if (!raw.notText.empty()) return "field \"" + raw.notText + "\" is not text";
  const std::string* ex = raw.find("ex");
  if (!ex || (*ex != "tse" && *ex != "otc")) return "no known exchange in \"ex\"";
  q.exchange = *ex;
  if (std::string why = nameFault(raw); !why.empty()) return why;
  q.nameUtf8 = cutName(*raw.find("n"));
  const auto reference = positiveCents(raw.find("y"));
  if (!reference) return "a reference \"y\" that is no positive price";
  q.previousClose = *reference;
  const std::string* z = raw.find("z");
  if (!z) return "no price \"z\"";
  if (*z != "-") {
    q.lastTrade = positiveCents(z);
    if (!q.lastTrade) return "a price \"z\" that is no positive price";
  }
  const std::string* t = raw.find("t");
  q.timeOfDay = t ? timeOfDayOf(*t) : std::string();
  if (q.timeOfDay.empty()) return "no possible time of day in \"t\"";
  readFields(raw, moment, q);
  return {};
}

// The fields of an entry that stands, each checked on its own; a field refused is named in the
// state's `ignored`.
void readFields(const RawEntry& raw, const std::optional<AnswerMoment>& moment, MisQuote& q) {
  const PriceRange range = q.code == kIndexCode ? PriceRange{} : stockRange(raw, q);
  readPrices(raw, range, q);
  if (const std::string* v = raw.find("v")) {
    if (const auto lots = parseCents(*v); lots && *lots % 100 == 0) q.figures.volume = *lots / 100;
  }
  if (const std::string* d = raw.find("d"); d && d->size() == 8) q.date = *d;
  std::vector<std::string> ignored = std::move(q.stateFields.ignored);
  q.stateFields =
      readStateFields([&](std::string_view key) { return raw.find(key); }, range.low, range.high);
  ignored.insert(ignored.end(), q.stateFields.ignored.begin(), q.stateFields.ignored.end());
  if (raw.tradeMalformed) ignored.emplace_back(kTradeKey);
  q.trade = readTrade({raw.find("trade.t"), raw.find("trade.z"), raw.find("trade.v")}, range,
                      q.date, moment, ignored);
  q.stateFields.ignored = std::move(ignored);
}

class AnswerReader {
 public:
  AnswerReader(std::string_view body, const std::optional<AnswerMoment>& moment)
      : m_json(body, kMaxJsonDepth, kMaxSkippedStringBytes), m_moment(moment) {}

  // Whether msgArray held more than kMaxAnswerEntries (read no further than the one past).
  bool tooMany() const { return m_tooMany; }

  MisAnswer read() {
    const Token first = m_json.next();
    if (first == Token::Error) return bad();
    if (first != Token::BeginObject) return bad("the answer is not a JSON object");
    for (Token t = m_json.next(); t != Token::EndObject; t = m_json.next()) {
      if (t != Token::Key) return bad();
      const std::string key = m_json.text();
      const Token value = m_json.next();
      if (key == "rtcode" && value == Token::String) {
        m_rtcode = m_json.text().substr(0, 16);
      } else if (key == "msgArray" && value == Token::BeginArray) {
        m_sawList = true;
        if (!readList()) {
          return m_tooLong.empty() ? bad() : bad("a string too long in \"" + m_tooLong + "\"");
        }
      } else if (!m_json.skipValue(value)) {
        return bad();
      }
    }
    if (m_json.next() != Token::End) return bad();
    if (m_rtcode.empty()) return bad("no rtcode");
    if (m_rtcode != "0000") {
      m_answer.cookiesLost = m_rtcode == "9999";
      return bad("rtcode " + printable(m_rtcode));
    }
    if (!m_sawList) return bad("no msgArray");
    return std::move(m_answer);
  }

 private:
  MisAnswer bad(std::string why = {}) {
    MisAnswer answer;
    answer.cookiesLost = m_answer.cookiesLost;
    answer.error = why.empty() ? "not JSON: " + m_json.error() : std::move(why);
    return answer;
  }

  bool readList() {
    for (Token t = m_json.next(); t != Token::EndArray; t = m_json.next()) {
      if (++m_entries > kMaxAnswerEntries) {
        m_tooMany = true;
        return false;
      }
      if (t != Token::BeginObject) {
        if (!m_json.skipValue(t)) return false;
        m_answer.dropped.push_back({{}, "an entry that is not an object"});
        continue;
      }
      RawEntry raw;
      if (!readEntry(raw)) return false;
      take(raw);
    }
    return true;
  }

  bool readEntry(RawEntry& raw) {
    for (Token t = m_json.next(); t != Token::EndObject; t = m_json.next()) {
      if (t != Token::Key) return false;
      const std::string key = m_json.text();
      const Token value = m_json.next();
      if (key == kTradeKey) {
        if (!readTrade(value, raw)) return false;
      } else if (!isEntryKey(key)) {
        if (!m_json.skipValue(value)) return false;
      } else if (value == Token::String) {
        if (!keep(key, raw)) return false;
        if (key == "n" && !m_json.textIsUtf8()) raw.nameNotUtf8 = true;
      } else {
        if (raw.notText.empty()) raw.notText = key;
        if (!m_json.skipValue(value)) return false;
      }
    }
    return true;
  }

  // Keeps the string just read as the entry's field `key`; false past kMaxJsonStringBytes.
  bool keep(const std::string& key, RawEntry& raw) {
    if (m_json.text().size() > kMaxJsonStringBytes) {
      m_tooLong = key;
      return false;
    }
    raw.fields[key] = m_json.text();
    return true;
  }

  // "trade": an object whose t, z (strings) and v (a number or a string) are kept as "trade.t"
  // and so on; "-" or "" for none. Anything else is malformed, and skipped.
  bool readTrade(Token first, RawEntry& raw) {
    if (first == Token::String && (m_json.text().empty() || m_json.text() == "-")) return true;
    if (first != Token::BeginObject) {
      raw.tradeMalformed = true;
      return m_json.skipValue(first);
    }
    for (Token t = m_json.next(); t != Token::EndObject; t = m_json.next()) {
      if (t != Token::Key) return false;
      const std::string key = m_json.text();
      const Token value = m_json.next();
      const bool read =
          std::find(std::begin(kTradeKeys), std::end(kTradeKeys), key) != std::end(kTradeKeys);
      if (read && (value == Token::String || value == Token::Number)) {
        if (!keep(std::string(kTradeKey) + "." + key, raw)) return false;
      } else {
        if (read) raw.tradeMalformed = true;
        if (!m_json.skipValue(value)) return false;
      }
    }
    return true;
  }

  void take(const RawEntry& raw) {
    MisQuote q;
    const std::string* code = raw.find("c");
    if (code && code->size() <= kMaxEntryCodeBytes) q.code = *code;
    const std::string* ex = raw.find("ex");
    if (q.code == kIndexCode && ex && *ex == "tse") m_answer.indexPresent = true;
    std::string why = q.code.empty() ? "no code \"c\"" : check(raw, m_moment, q);
    if (why.empty()) {
      m_answer.quotes.push_back(std::move(q));
    } else {
      m_answer.dropped.push_back({std::move(q.code), std::move(why)});
    }
  }

  JsonReader m_json;
  std::optional<AnswerMoment> m_moment;
  MisAnswer m_answer;
  std::string m_rtcode;
  bool m_sawList = false;
  bool m_tooMany = false;
  std::string m_tooLong;  // the key of a field read whose string passed kMaxJsonStringBytes
  std::size_t m_entries = 0;
};

}  // namespace

// "13:30:00" or "13:30" as "13:30"; empty when it is no time of a day. The length is checked
// before any byte past the fifth is looked at.
std::string timeOfDayOf(std::string_view t) {
  if (!parseClockTime(t, ClockSeconds::Optional)) return {};
  return std::string(t.substr(0, 5));
}

std::optional<Cents> parseCents(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() || whole.size() > kMaxWholeDigits) return std::nullopt;
  // Digits only: no sign ("-0.5" is no price of 0.50).
  for (const std::string_view part : {whole, fraction}) {
    for (const char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
    }
  }
  Cents value = 0;
  const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), value);
  if (error != std::errc() || end != whole.data() + whole.size() || value < 0) return std::nullopt;
  value *= 100;
  if (fraction.size() > 0) value += (fraction[0] - '0') * 10;
  if (fraction.size() > 1) value += fraction[1] - '0';
  return value;
}

MisAnswer parseMisAnswer(std::string_view body, const std::optional<AnswerMoment>& moment) {
  MisAnswer answer;
  if (body.size() > kMaxAnswerBytes) {
    answer.error = "answer over " + std::to_string(kMaxAnswerBytes) + " bytes";
    return answer;
  }
  const std::size_t start = body.find_first_not_of(" \t\r\n");
  if (start != std::string_view::npos && body[start] == '<') {
    answer.error = "an HTML page instead of JSON";
    return answer;
  }
  AnswerReader reader(body, moment);
  answer = reader.read();
  if (reader.tooMany()) {
    answer.error = "too many entries in msgArray (over " + std::to_string(kMaxAnswerEntries) + ")";
  }
  return answer;
}

}  // namespace twticker::relay
