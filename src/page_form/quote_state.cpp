// The state element: its ids and words, its attributes written and read back.
#include "page_form/quote_state.h"

#include <array>
#include <charconv>

#include "core/clock_time.h"

namespace twticker {
namespace {

struct Named {
  std::string_view id;
  std::string_view words;
};

constexpr std::array<Named, kQuoteStateCount> kQuoteStates{{
    {"normal", ""},
    {"limit-up", "漲停"},
    {"limit-down", "跌停"},
    {"trial", "試撮"},
    {"halted", "暫停"},
    {"open-delayed", "延後開盤"},
    {"close-delayed", "延後收盤"},
    {"stale", "延遲"},
    {"postponed", "延後"},
}};

constexpr std::array<std::string_view, kPriceSourceCount> kPriceSources{"", "trade", "bid", "trial",
                                                                        "reference"};

constexpr std::array<Named, kMarketStateCount> kMarketStates{{
    {"unknown", ""},
    {"trial", "試撮"},
    {"open", "交易中"},
    {"closed", "收盤"},
    {"holiday", "休市"},
    {"pre-open", "盤前"},
}};

// Attributes one element may carry before the rest is passed over.
constexpr std::size_t kMaxStateAttributes = 32;

bool valueByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ':' ||
         c == '+' || c == '-' || c == '.' || c == ',';
}

// A value as the element may carry it: short, of the bytes above only; anything else is none.
std::string checkedValue(std::string_view value, std::size_t most = kMaxStateValueBytes) {
  if (value.size() > most) return {};
  for (char c : value) {
    if (!valueByte(c)) return {};
  }
  return std::string(value);
}

// The tag of the element (from the marker up to its '>'), or none.
std::optional<std::string_view> elementTag(std::string_view page) {
  const std::size_t at = page.find(kStateElementMarker);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view rest = page.substr(at, kMaxStateElementBytes);
  const std::size_t end = rest.find('>');
  if (end == std::string_view::npos) return std::nullopt;
  return rest.substr(kStateElementMarker.size(), end - kStateElementMarker.size());
}

// Calls `take(name, value)` for each ` data-NAME="VALUE"` of the tag, in order.
template <typename Take>
void eachAttribute(std::string_view tag, Take take) {
  std::size_t count = 0;
  std::size_t at = 0;
  while (count < kMaxStateAttributes) {
    const std::size_t start = tag.find(kStateAttributePrefix, at);
    if (start == std::string_view::npos) return;
    const std::size_t nameStart = start + kStateAttributePrefix.size();
    const std::size_t equals = tag.find("=\"", nameStart);
    if (equals == std::string_view::npos) return;
    const std::size_t close = tag.find('"', equals + 2);
    if (close == std::string_view::npos) return;
    take(tag.substr(nameStart, equals - nameStart), tag.substr(equals + 2, close - equals - 2));
    at = close + 1;
    ++count;
  }
}

bool isSignedDecimal(std::string_view v) {
  if (!v.empty() && (v.front() == '+' || v.front() == '-')) v.remove_prefix(1);
  bool digit = false, point = false;
  for (char c : v) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

bool isDigits(std::string_view v) {
  if (v.empty()) return false;
  for (char c : v) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool isPrice(std::string_view v) {
  return isSignedDecimal(v) && v.front() != '-' && v.front() != '+';
}

// The best five as an attribute carries them: "1050:23,1045:41", best first.
std::string depthText(const std::vector<DepthLevel>& levels) {
  std::string text;
  for (std::size_t i = 0; i < levels.size() && i < kMaxDepthLevels; ++i) {
    if (i > 0) text += ',';
    text += levels[i].price + ':' + levels[i].lots;
  }
  return checkedValue(text, kMaxDepthValueBytes);
}

// The levels of such an attribute; none at all when any of them is malformed or there are more
// than kMaxDepthLevels, so that a side is never shown with a level left out.
std::vector<DepthLevel> depthLevels(std::string_view raw) {
  const std::string value = checkedValue(raw, kMaxDepthValueBytes);
  std::vector<DepthLevel> levels;
  std::string_view rest = value;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view level = rest.substr(0, comma);
    const std::size_t colon = level.find(':');
    if (levels.size() == kMaxDepthLevels || colon == std::string_view::npos) return {};
    DepthLevel read{std::string(level.substr(0, colon)), std::string(level.substr(colon + 1))};
    if (!isPrice(read.price) || !isDigits(read.lots)) return {};
    levels.push_back(std::move(read));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
    if (rest.empty()) return {};  // a trailing comma: cut short
  }
  return levels;
}

bool isReason(std::string_view v) {
  return v == kReasonUnreachable || v == kReasonBlocked || v == kReasonRefused;
}

// Digits up to `most`; none for anything else.
std::optional<int> boundedNumber(std::string_view v, int most) {
  if (!isDigits(v) || v.size() > 6) return std::nullopt;
  int value = 0;
  std::from_chars(v.data(), v.data() + v.size(), value);
  if (value > most) return std::nullopt;
  return value;
}

// "23456" as "23,456".
std::string grouped(std::string_view digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

void addWords(std::string& text, std::string_view label, std::string_view value) {
  if (value.empty()) return;
  if (!text.empty()) text += ' ';
  text += label;
  if (!label.empty()) text += ' ';
  text += value;
}

// A text attribute: written as the member holds it, read into it when `check` accepts it.
template <std::string QuoteDetails::*member>
std::string textOf(const QuoteDetails& d) {
  return d.*member;
}
template <std::string QuoteDetails::*member, bool (*check)(std::string_view)>
void readText(QuoteDetails& d, std::string_view raw, bool&) {
  if (const std::string value = checkedValue(raw); check(value)) d.*member = value;
}

// A count of seconds or minutes: written when known.
template <std::optional<int> QuoteDetails::*member>
std::string numberOf(const QuoteDetails& d) {
  return d.*member ? std::to_string(*(d.*member)) : std::string();
}

template <std::vector<DepthLevel> QuoteDetails::*member>
std::string depthOf(const QuoteDetails& d) {
  return depthText(d.*member);
}
template <std::vector<DepthLevel> QuoteDetails::*member>
void readDepth(QuoteDetails& d, std::string_view raw, bool&) {
  d.*member = depthLevels(raw);
}

// A state of no id of ours makes the element none of ours (the last data-state counts).
void readState(QuoteDetails& d, std::string_view raw, bool& ours) {
  const auto state = quoteStateFromId(checkedValue(raw));
  if (state) d.state = *state;
  ours = state.has_value();
}

void readMarket(QuoteDetails& d, std::string_view raw, bool&) {
  d.market = marketStateFromId(checkedValue(raw)).value_or(MarketState::Unknown);
}

void readSource(QuoteDetails& d, std::string_view raw, bool&) {
  d.source = priceSourceFromId(checkedValue(raw)).value_or(PriceSource::Unknown);
}

void readAge(QuoteDetails& d, std::string_view raw, bool&) {
  const std::string value = checkedValue(raw);
  int seconds = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  if (ec == std::errc() && end == value.data() + value.size() && isDigits(value)) {
    d.staleSeconds = seconds;
  }
}

void readWait(QuoteDetails& d, std::string_view raw, bool&) {
  d.waitMinutes = boundedNumber(checkedValue(raw), kMaxWaitMinutes);
}

// One attribute of the element: its name, how a site writes it from the details and how the
// ticker reads it back (`ours` false: the element is none of ours), in the order they are written.
struct DetailAttribute {
  std::string_view name;
  std::string (*write)(const QuoteDetails&);
  void (*read)(QuoteDetails&, std::string_view raw, bool& ours);
  std::size_t most = kMaxStateValueBytes;  // the longest value
  bool onlyWhenKnown = false;              // left out when empty
};

const DetailAttribute kDetailAttributes[] = {
    {kStateAttribute, [](const QuoteDetails& d) { return std::string(stateId(d.state)); },
     readState},
    {kMarketAttribute, [](const QuoteDetails& d) { return std::string(marketId(d.market)); },
     readMarket},
    {kTimeAttribute, textOf<&QuoteDetails::time>, readText<&QuoteDetails::time, isClockTime>},
    {kPercentAttribute, textOf<&QuoteDetails::percent>,
     readText<&QuoteDetails::percent, isSignedDecimal>},
    {kVolumeAttribute, textOf<&QuoteDetails::volume>, readText<&QuoteDetails::volume, isDigits>},
    {kBidAttribute, textOf<&QuoteDetails::bid>, readText<&QuoteDetails::bid, isPrice>},
    {kAskAttribute, textOf<&QuoteDetails::ask>, readText<&QuoteDetails::ask, isPrice>},
    {kOpenAttribute, textOf<&QuoteDetails::open>, readText<&QuoteDetails::open, isPrice>},
    {kHighAttribute, textOf<&QuoteDetails::high>, readText<&QuoteDetails::high, isPrice>},
    {kLowAttribute, textOf<&QuoteDetails::low>, readText<&QuoteDetails::low, isPrice>},
    {kResumeAttribute, textOf<&QuoteDetails::resume>, readText<&QuoteDetails::resume, isClockTime>},
    {kAgeAttribute, numberOf<&QuoteDetails::staleSeconds>, readAge},
    {kSourceAttribute, [](const QuoteDetails& d) { return std::string(sourceId(d.source)); },
     readSource},
    {kBidsAttribute, depthOf<&QuoteDetails::bids>, readDepth<&QuoteDetails::bids>,
     kMaxDepthValueBytes},
    {kAsksAttribute, depthOf<&QuoteDetails::asks>, readDepth<&QuoteDetails::asks>,
     kMaxDepthValueBytes},
    {kReasonAttribute, textOf<&QuoteDetails::reason>, readText<&QuoteDetails::reason, isReason>,
     kMaxStateValueBytes, true},
    {kWaitAttribute, numberOf<&QuoteDetails::waitMinutes>, readWait, kMaxStateValueBytes, true},
    {kSinceAttribute, textOf<&QuoteDetails::since>, readText<&QuoteDetails::since, isClockTime>,
     kMaxStateValueBytes, true},
};

}  // namespace

std::string_view stateId(QuoteState state) { return kQuoteStates.at(static_cast<int>(state)).id; }

std::string_view marketId(MarketState market) {
  return kMarketStates.at(static_cast<int>(market)).id;
}

std::optional<QuoteState> quoteStateFromId(std::string_view id) {
  for (std::size_t i = 0; i < kQuoteStates.size(); ++i) {
    if (kQuoteStates[i].id == id) return static_cast<QuoteState>(i);
  }
  return std::nullopt;
}

std::optional<MarketState> marketStateFromId(std::string_view id) {
  for (std::size_t i = 0; i < kMarketStates.size(); ++i) {
    if (kMarketStates[i].id == id) return static_cast<MarketState>(i);
  }
  return std::nullopt;
}

std::string_view sourceId(PriceSource source) { return kPriceSources.at(static_cast<int>(source)); }

std::optional<PriceSource> priceSourceFromId(std::string_view id) {
  for (std::size_t i = 0; i < kPriceSources.size(); ++i) {
    if (kPriceSources[i] == id) return static_cast<PriceSource>(i);
  }
  return std::nullopt;
}

std::string_view stateWords(QuoteState state) {
  return kQuoteStates.at(static_cast<int>(state)).words;
}

std::string_view marketWords(MarketState market) {
  return kMarketStates.at(static_cast<int>(market)).words;
}

std::string stateAttributes(const QuoteDetails& d) {
  std::string out;
  for (const DetailAttribute& attribute : kDetailAttributes) {
    const std::string value = attribute.write(d);
    // Written only when known: every other page stays as it was.
    if (attribute.onlyWhenKnown && value.empty()) continue;
    out += kStateAttributePrefix;
    out += attribute.name;
    out += "=\"";
    out += checkedValue(value, attribute.most);
    out += '"';
  }
  return out;
}

std::optional<QuoteDetails> readQuoteDetails(std::string_view page) {
  const std::optional<std::string_view> tag = elementTag(page);
  if (!tag) return std::nullopt;
  QuoteDetails d;
  bool ours = true;
  eachAttribute(*tag, [&](std::string_view name, std::string_view raw) {
    for (const DetailAttribute& attribute : kDetailAttributes) {
      if (attribute.name == name) attribute.read(d, raw, ours);
    }
  });
  if (!ours) return std::nullopt;
  if (d.state != QuoteState::Stale) d.staleSeconds.reset();
  if (d.state != QuoteState::Halted) d.resume.clear();
  return d;
}

MarketState readMarketState(std::string_view page) {
  const std::optional<std::string_view> tag = elementTag(page);
  if (!tag) return MarketState::Unknown;
  MarketState market = MarketState::Unknown;
  eachAttribute(*tag, [&](std::string_view name, std::string_view raw) {
    if (name == kMarketAttribute) market = marketStateFromId(checkedValue(raw)).value_or(market);
  });
  return market;
}

std::string detailsText(const QuoteDetails& d, const DetailWords& words) {
  const auto stateSaid = [&](QuoteState state) -> std::string_view {
    const std::string& said = words.states.at(static_cast<std::size_t>(state));
    return said.empty() ? stateWords(state) : said;
  };
  const auto marketSaid = [&](MarketState market) -> std::string_view {
    const std::string& said = words.markets.at(static_cast<std::size_t>(market));
    return said.empty() ? marketWords(market) : said;
  };
  std::string text;
  if (!d.percent.empty()) text = "(" + d.percent + "%)";
  if (!d.volume.empty()) addWords(text, words.volume, grouped(d.volume) + " " + words.lots);
  addWords(text, words.bid, d.bid);
  addWords(text, words.ask, d.ask);
  addWords(text, words.open, d.open);
  addWords(text, words.high, d.high);
  addWords(text, words.low, d.low);
  addWords(text, "", d.time);
  addWords(text, "", stateSaid(d.state));
  if (d.state == QuoteState::Halted && !d.resume.empty()) addWords(text, words.resume, d.resume);
  if (d.state == QuoteState::Stale && d.staleSeconds) {
    addWords(text, "", words.age.empty() ? std::to_string(*d.staleSeconds) + " 秒前" : words.age);
  }
  // A trial price in the trial session says 試撮 once.
  if (marketSaid(d.market) != stateSaid(d.state)) addWords(text, "", marketSaid(d.market));
  return text;
}

}  // namespace twticker
