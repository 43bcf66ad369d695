// The prices of one entry of the service's answer, each checked on its own.
#include "relay/mis_prices.h"

#include "core/clock_time.h"
#include "relay/mis_answer.h"
#include "relay/state_fields.h"

namespace twticker::relay {
namespace {

constexpr int kOpenSecond = 9 * 3600;
// Digits of a count of lots: a billion lots is more than the whole market trades in a year.
constexpr std::size_t kMaxLotsDigits = 9;

Cents ceilDiv(Cents a, Cents b) { return (a + b - 1) / b; }

// The references (lowest, highest) whose `percent` (110 or 90) lies from `from` to `to`.
std::pair<Cents, Cents> referencesFor(Cents from, Cents to, Cents percent) {
  return {ceilDiv(from * 100, percent), to * 100 / percent};
}

}  // namespace

Cents gridTickAt(Cents price, std::string_view code) {
  if (!code.empty() && code.front() == '0') return price < 5000 ? 1 : 5;
  return site::tickAt(price);
}

bool onTickGrid(Cents price, std::string_view code) {
  return price >= 0 && price % gridTickAt(price, code) == 0;
}

bool limitsUsable(Cents up, Cents down, std::string_view code) {
  if (down <= 0 || down >= up || !onTickGrid(up, code) || !onTickGrid(down, code)) return false;
  // Limit up is the reference and ten percent rounded down to a tick, limit down the reference
  // less ten percent rounded up: one reference must give both.
  const auto [upLow, upHigh] = referencesFor(up, up + gridTickAt(up, code), 110);
  const auto [downLow, downHigh] = referencesFor(down - gridTickAt(down, code), down, 90);
  return std::max(upLow, downLow) <= std::min(upHigh, downHigh);
}

PriceRange unlimitedRange(Cents reference) {
  constexpr Cents kMost = std::numeric_limits<Cents>::max() / kUnlimitedReach;
  return {std::max<Cents>(1, reference / kUnlimitedReach),
          reference > kMost ? std::numeric_limits<Cents>::max() : reference * kUnlimitedReach};
}

std::optional<std::int64_t> parseLots(std::string_view text) {
  const auto value = parseCents(text);
  if (!value || *value % 100 != 0 || text.substr(0, text.find('.')).size() > kMaxLotsDigits) {
    return std::nullopt;
  }
  return *value / 100;
}

std::vector<BookLevel> bookLevels(const std::string* prices, const std::string* volumes,
                                  const PriceRange& range, std::string_view code, bool& refused) {
  std::vector<BookLevel> levels;
  if (!prices || *prices == "-" || prices->empty()) return levels;
  std::string_view priceRest = *prices;
  std::string_view volumeRest = volumes ? std::string_view(*volumes) : std::string_view();
  // Each list ends in "_"; a level is read only when both lists hold it.
  for (std::size_t i = 0; i < kMaxBookLevels && !priceRest.empty(); ++i) {
    const std::string_view priceText = priceRest.substr(0, priceRest.find('_'));
    const std::string_view lotsText = volumeRest.substr(0, volumeRest.find('_'));
    priceRest.remove_prefix(std::min(priceRest.size(), priceText.size() + 1));
    volumeRest.remove_prefix(std::min(volumeRest.size(), lotsText.size() + 1));
    const auto price = parseCents(priceText);
    const auto lots = parseLots(lotsText);
    const bool priced =
        price && (*price == 0 || (range.contains(*price) && onTickGrid(*price, code)));
    if (priced && lots) {
      levels.push_back({*price, *lots});
    } else {
      refused = true;
    }
  }
  return levels;
}

std::optional<Trade> readTrade(const TradeFields& fields, const PriceRange& range,
                               std::string_view date, const std::optional<AnswerMoment>& moment,
                               std::vector<std::string>& ignored) {
  if (!fields.time && !fields.price) return std::nullopt;
  Trade trade;
  const auto clock =
      fields.time ? parseClockTime(*fields.time, ClockSeconds::Required) : std::nullopt;
  const int second = clock ? clock->hour * 3600 + clock->minute * 60 + clock->second : 0;
  const bool today = moment && (date.empty() || date == moment->date);
  if (!clock || second < kOpenSecond ||
      (today && second > moment->second + kTradeClockSlackSeconds)) {
    ignored.push_back("trade.t");
    return std::nullopt;
  }
  trade.time = *fields.time;
  const auto price = fields.price ? parseCents(*fields.price) : std::nullopt;
  if (!price || *price <= 0 || !range.contains(*price)) {
    ignored.push_back("trade.z");
    return std::nullopt;
  }
  trade.price = *price;
  if (fields.lots) {
    trade.lots = parseLots(*fields.lots);
    if (!trade.lots) ignored.push_back("trade.v");
  }
  return trade;
}

}  // namespace twticker::relay
