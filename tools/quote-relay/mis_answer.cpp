// The exchange's quote service's JSON answer, read with nlohmann/json.
#include "quote-relay/mis_answer.h"

#include <cctype>
#include <charconv>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace twticker::relay {
namespace {

using nlohmann::json;

// Nine digits before the point keep every price and index far from the int64 limit.
constexpr std::size_t kMaxWholeDigits = 9;

class BadAnswer : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

const std::string* textField(const json& entry, const char* key) {
  const auto it = entry.find(key);
  return it != entry.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

std::string requiredText(const json& entry, const char* key) {
  const std::string* text = textField(entry, key);
  if (!text) throw BadAnswer(std::string("field \"") + key + "\" missing");
  return *text;
}

Cents requiredCents(const json& entry, const char* key) {
  const auto value = parseCents(requiredText(entry, key));
  if (!value) throw BadAnswer(std::string("field \"") + key + "\" is not a number");
  return *value;
}

// A field that may be absent or "-"; anything else that is no number is left out as well.
std::optional<Cents> optionalCents(const json& entry, const char* key) {
  const std::string* text = textField(entry, key);
  return text ? parseCents(*text) : std::nullopt;
}

// The first of "545.0000_544.0000_..._"; none when absent, "-" or zero.
std::optional<Cents> firstOfList(const json& entry, const char* key) {
  const std::string* text = textField(entry, key);
  if (!text) return std::nullopt;
  const auto first = parseCents(std::string_view(*text).substr(0, text->find('_')));
  return first && *first > 0 ? first : std::nullopt;
}

std::string cutName(const std::string& name) {
  if (name.size() <= kMaxNameBytes) return name;
  std::size_t end = kMaxNameBytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

// "13:30:00" or "13:30" as "13:30".
std::string timeOfDay(const std::string& t) {
  const bool good = t.size() >= 5 && std::isdigit(static_cast<unsigned char>(t[0])) &&
                    std::isdigit(static_cast<unsigned char>(t[1])) && t[2] == ':' &&
                    std::isdigit(static_cast<unsigned char>(t[3])) &&
                    std::isdigit(static_cast<unsigned char>(t[4])) && t.size() <= 8;
  if (!good) throw BadAnswer("field \"t\" is not a time of day");
  return t.substr(0, 5);
}

MisQuote readEntry(const json& entry) {
  if (!entry.is_object()) throw BadAnswer("an entry of msgArray is not an object");
  MisQuote q;
  q.exchange = requiredText(entry, "ex");
  if (q.exchange != "tse" && q.exchange != "otc") throw BadAnswer("field \"ex\" is unknown");
  q.code = requiredText(entry, "c");
  q.nameUtf8 = cutName(requiredText(entry, "n"));
  q.previousClose = requiredCents(entry, "y");
  const std::string z = requiredText(entry, "z");
  if (z != "-") {
    q.lastTrade = parseCents(z);
    if (!q.lastTrade) throw BadAnswer("field \"z\" is not a number");
  }
  if (q.code != kIndexCode) {
    q.limitUp = requiredCents(entry, "u");
    q.limitDown = requiredCents(entry, "w");
  }
  q.timeOfDay = timeOfDay(requiredText(entry, "t"));
  q.bestBid = firstOfList(entry, "b");
  q.bestAsk = firstOfList(entry, "a");
  q.open = optionalCents(entry, "o");
  q.high = optionalCents(entry, "h");
  q.low = optionalCents(entry, "l");
  if (const auto v = optionalCents(entry, "v"); v && *v % 100 == 0) q.volume = *v / 100;
  if (const std::string* d = textField(entry, "d"); d && d->size() == 8) q.date = *d;
  return q;
}

std::vector<MisQuote> readAnswer(const json& answer) {
  if (!answer.is_object()) throw BadAnswer("the answer is not a JSON object");
  const std::string* rtcode = textField(answer, "rtcode");
  if (!rtcode) throw BadAnswer("no rtcode");
  if (*rtcode != "0000") throw BadAnswer("rtcode " + rtcode->substr(0, 16));
  const auto list = answer.find("msgArray");
  if (list == answer.end() || !list->is_array()) throw BadAnswer("no msgArray");
  if (list->size() > kMaxAnswerEntries) throw BadAnswer("too many entries in msgArray");
  std::vector<MisQuote> quotes;
  for (const json& entry : *list) quotes.push_back(readEntry(entry));
  return quotes;
}

}  // namespace

std::optional<Cents> parseCents(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() || whole.size() > kMaxWholeDigits) return std::nullopt;
  for (const char c : fraction) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  Cents value = 0;
  const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), value);
  if (error != std::errc() || end != whole.data() + whole.size() || value < 0) return std::nullopt;
  value *= 100;
  if (fraction.size() > 0) value += (fraction[0] - '0') * 10;
  if (fraction.size() > 1) value += fraction[1] - '0';
  return value;
}

MisAnswer parseMisAnswer(std::string_view body) {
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
  // Refuses deep nesting while parsing, before it is built.
  const json::parser_callback_t depthCheck = [](int depth, json::parse_event_t, json&) {
    if (static_cast<std::size_t>(depth) > kMaxJsonDepth) throw BadAnswer("JSON nested too deep");
    return true;
  };
  try {
    answer.quotes = readAnswer(json::parse(body.begin(), body.end(), depthCheck));
  } catch (const BadAnswer& e) {
    answer.error = e.what();
  } catch (const json::exception&) {
    answer.error = "not JSON";
  }
  return answer;
}

}  // namespace twticker::relay
