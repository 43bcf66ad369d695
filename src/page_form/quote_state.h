// The state element a quote site may add to its pages: what a code (or the market) is doing, in
// words, with the day's details. A page without it gives the line it always gave.
//
// One element, after every cut marker of the page and holding none of them:
//
//   <p id="twstate" data-state="limit-up" data-market="open" data-time="13:30:00"
//      data-pct="+1.44" data-volume="23456" data-bid="1050" data-ask="1055" data-open="1040"
//      data-high="1060" data-low="1035" data-resume="" data-age="" data-source="trade"
//      data-bids="1050:23,1045:41" data-asks="0:5">漲停</p>
//
// The attributes are ASCII; the words (for a person reading the page) are Big5. The ticker reads
// only the attributes. On the home page the element carries data-market alone.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "page_form/page_form.h"

namespace twticker {

// What one code is doing now.
enum class QuoteState {
  Normal,
  LimitUp,       // 漲停: the last trade (or the best bid) at the day's upper limit
  LimitDown,     // 跌停: the last trade (or the best ask) at the day's lower limit
  Trial,         // 試撮: the price shown is the trial match before the open or the close
  Halted,        // 暫停: trading halted, with the resume time when known
  OpenDelayed,   // 延後開盤
  CloseDelayed,  // 延後收盤
  Stale,         // 延遲: no good answer for the code for a while in trading hours
  Postponed,     // 延後: a session postponed, without saying which
};
inline constexpr std::size_t kQuoteStateCount = 9;

// What the price of a line is.
enum class PriceSource {
  Unknown,    // the page does not say
  Trade,      // the last trade
  Bid,        // the best bid: no trade is known yet
  Trial,      // the trial match
  Reference,  // the reference price: neither a trade nor a bid is known
};
inline constexpr std::size_t kPriceSourceCount = 5;

// The best five (五檔) a side holds at most.
inline constexpr std::size_t kMaxDepthLevels = 5;

// One level of the best five: its price as the page prints it ("0": a market order, 市價) and
// its volume in lots.
struct DepthLevel {
  std::string price;
  std::string lots;
  bool operator==(const DepthLevel&) const = default;
};

// What the market is doing now.
enum class MarketState {
  Unknown,  // the page does not say
  Trial,    // 試撮: trial matching before the open or the close
  Open,     // 交易中
  Closed,   // 收盤: after the session
  Holiday,  // 休市: a closed day
  PreOpen,  // 盤前: a trading day before its first trial: it has not traded yet
};
inline constexpr std::size_t kMarketStateCount = 6;

// An element longer than this (its tag and words) is no element of ours.
inline constexpr std::size_t kMaxStateElementBytes = 1024;
// An attribute's value: the longest any of them takes ("+1234567.89", "13:30:00") with room.
inline constexpr std::size_t kMaxStateValueBytes = 16;
// A side of the best five: five levels of a nine-digit price and nine digits of lots, with room.
inline constexpr std::size_t kMaxDepthValueBytes = 128;

// The ids that data-state and data-market take.
std::string_view stateId(QuoteState state);
std::string_view marketId(MarketState market);
std::optional<QuoteState> quoteStateFromId(std::string_view id);
std::optional<MarketState> marketStateFromId(std::string_view id);
std::string_view sourceId(PriceSource source);
std::optional<PriceSource> priceSourceFromId(std::string_view id);

// The words for a person, in UTF-8 ("漲停", "交易中"); empty for Normal and Unknown.
std::string_view stateWords(QuoteState state);
std::string_view marketWords(MarketState market);

// The details of one quote, as the element carries them. Values are checked ASCII; a value that
// was missing or malformed is empty.
struct QuoteDetails {
  QuoteState state = QuoteState::Normal;
  MarketState market = MarketState::Unknown;
  std::string time;     // "HH:MM:SS" of the quote
  std::string percent;  // "+1.44", "-0.50", "0.00"
  std::string volume;   // lots (張) traded today, digits
  std::string bid, ask, open, high, low;
  std::string resume;               // "HH:MM:SS" a halt ends; empty: not known
  std::optional<int> staleSeconds;  // how old the quote is, for Stale
  PriceSource source = PriceSource::Unknown;
  std::vector<DepthLevel> bids, asks;  // the best five, best first; kMaxDepthLevels at most
  // Why the service gives no fresh quote, on a stale or offline page: a kReason* id, the minutes
  // until the relay asks a service that blocks it again, and the time ("HH:MM:SS") of the last
  // good quote. Empty (none) when not known.
  std::string reason;
  std::optional<int> waitMinutes;
  std::string since;
  bool operator==(const QuoteDetails&) const = default;
};

// The reasons data-reason takes.
inline constexpr std::string_view kReasonUnreachable = "unreachable";  // no answer at all
inline constexpr std::string_view kReasonBlocked = "blocked";  // the service seems to block us
inline constexpr std::string_view kReasonRefused = "refused";  // an answer, but no quotes in it
// A wait past this many minutes (a day) is no wait of ours.
inline constexpr int kMaxWaitMinutes = 1440;

// The element's attributes as a site writes them (the words follow from the state).
std::string stateAttributes(const QuoteDetails& details);

// The details of a page that carries the element; none when it has none, or when its data-state
// or data-market is no id of ours (a field of any other value is ignored, never guessed).
std::optional<QuoteDetails> readQuoteDetails(std::string_view page);

// The market's state of a page (the home page) that carries the element; Unknown otherwise.
MarketState readMarketState(std::string_view page);

// The words the details are said with, UTF-8; the defaults are the market's own. A state or a
// market left empty is said with stateWords or marketWords.
struct DetailWords {
  std::string volume = "量";
  std::string lots = "張";
  std::string bid = "買";
  std::string ask = "賣";
  std::string open = "開";
  std::string high = "高";
  std::string low = "低";
  std::string resume = "恢復";
  std::string age;  // a stale quote's age said whole ("75 seconds ago"); empty: "75 秒前"
  std::array<std::string, kQuoteStateCount> states{};
  std::array<std::string, kMarketStateCount> markets{};
};

// The details in words after a line: "(+1.44%) 量 23,456 張 買 1050 賣 1055 開 1040 高 1060
// 低 1035 13:30:00 收盤"; what is missing is left out.
std::string detailsText(const QuoteDetails& details, const DetailWords& words = {});

}  // namespace twticker
