// The exchange's answer on any bytes, then the relay's quote book and its pages: what is read
// keeps every bound, the state fields are each a possible value or none, every quote page made
// from it has the template's structure whatever the names (with its state element or without),
// and the ticker's cuts of it stay within their lengths.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/clock_time.h"
#include "core/index_text.h"
#include "core/quote_page.h"
#include "fuzz_check.h"
#include "page_form/quote_state.h"
#include "relay/codes.h"
#include "relay/json_reader.h"
#include "relay/mis_answer.h"
#include "relay/quote_book.h"
#include "relay/relay_pages.h"

namespace {

using namespace twticker::relay;
using twticker::isClockTime;

long markup(std::string_view page) { return std::count(page.begin(), page.end(), '<'); }

// A moment in the trial before the open with the market trading: every rule may apply.
const PageMoment kTrialMoment{secondOfDay(8, 45), twticker::MarketState::Trial, Clock::now()};

// The tags of a quote page with a plain name: every quote page has as many (`withState`: and
// its state element).
long quotePageMarkup(bool withState) {
  static const auto counts = [] {
    MisQuote q;
    q.exchange = "tse";
    q.code = "2330";
    q.nameUtf8 = "plain";
    q.lastTrade = 100;
    q.previousClose = 100;
    q.timeOfDay = "10:00";
    MisAnswer answer;
    answer.quotes.push_back(q);
    QuoteBook book(std::chrono::minutes(10));
    const auto now = Clock::now();
    book.request("2330", now);
    book.apply(answer, book.nextQuery(now).codes, now);
    return std::pair(markup(quotePageOf(book, "2330", false)),
                     markup(quotePageOf(book, "2330", false, &kTrialMoment)));
  }();
  return withState ? counts.second : counts.first;
}

void checkStateFields(const MisQuote& q) {
  const StateFields& s = q.stateFields;
  FUZZ_CHECK(s.time.size() == 8 && isClockTime(s.time) && s.time.starts_with(q.timeOfDay));
  FUZZ_CHECK(!s.trialPrice || (s.trial && *s.trialPrice > 0));
  if (s.trialPrice && q.limitUp && q.limitDown) {
    FUZZ_CHECK(*s.trialPrice <= *q.limitUp && *s.trialPrice >= *q.limitDown);
  }
  FUZZ_CHECK(s.haltedSince.empty() || isClockTime(s.haltedSince));
  FUZZ_CHECK(s.resumeAt.empty() || (isClockTime(s.resumeAt) && !s.haltedSince.empty()));
  // u, w, z, b, a; ts or pz, st or rt, ip; trade, trade.t or trade.z, trade.v.
  FUZZ_CHECK(s.ignored.size() <= 11);
}

// What the limits allow, when they are usable; every price of the entry lies within.
bool withinLimits(const MisQuote& q, Cents price) {
  if (!q.limitUp || !q.limitDown) return true;
  return price >= *q.limitDown && price <= *q.limitUp;
}

void checkPrices(const MisQuote& q) {
  FUZZ_CHECK(q.limitUp.has_value() == q.limitDown.has_value());
  if (q.limitUp) FUZZ_CHECK(limitsUsable(*q.limitUp, *q.limitDown, q.code));
  FUZZ_CHECK(!q.lastTrade || (*q.lastTrade > 0 && withinLimits(q, *q.lastTrade)));
  if (q.trade) {
    FUZZ_CHECK(q.trade->price > 0 && withinLimits(q, q.trade->price));
    FUZZ_CHECK(isClockTime(q.trade->time) && q.trade->time >= "09:00:00");
  }
  for (const auto* side : {&q.bids, &q.asks}) {
    FUZZ_CHECK(side->size() <= kMaxBookLevels);
    for (const BookLevel& level : *side) {
      FUZZ_CHECK(level.lots >= 0);
      FUZZ_CHECK(level.price == 0 ||
                 (onTickGrid(level.price, q.code) && withinLimits(q, level.price)));
    }
  }
}

void checkQuote(const MisQuote& q) {
  FUZZ_CHECK(q.exchange == "tse" || q.exchange == "otc");
  FUZZ_CHECK(!q.code.empty() && q.code.size() <= kMaxEntryCodeBytes);
  FUZZ_CHECK(!q.nameUtf8.empty() && q.nameUtf8.size() <= kMaxNameBytes && isUtf8(q.nameUtf8));
  FUZZ_CHECK(q.previousClose > 0);
  FUZZ_CHECK(q.timeOfDay.size() == 5 && q.timeOfDay[2] == ':');
  checkStateFields(q);
  checkPrices(q);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  // At 10:00 of the seeds' day: trades of that day after it are refused.
  const MisAnswer answer = parseMisAnswer(body, AnswerMoment{"20260114", secondOfDay(10, 0)});
  FUZZ_CHECK(answer.error.empty() || answer.quotes.empty());
  FUZZ_CHECK(answer.quotes.size() + answer.dropped.size() <= kMaxAnswerEntries);
  for (const MisQuote& q : answer.quotes) checkQuote(q);
  if (!answer.error.empty()) return 0;

  QuoteBook book(std::chrono::minutes(10));
  const auto now = Clock::now();
  book.requestIndex(now);
  for (const MisQuote& q : answer.quotes) book.request(q.code, now);
  for (const DroppedEntry& d : answer.dropped) book.request(d.code, now);
  const BookQuery query = book.nextQuery(now);
  FUZZ_CHECK(query.codes.size() <= kMaxCodesPerQuery);
  book.apply(answer, query.codes, now);
  for (const std::string& code : query.codes) {
    FUZZ_CHECK(isClientCode(code));
    const std::string page = quotePageOf(book, code, false);
    if (book.state(code) == CodeState::Known) {
      FUZZ_CHECK(markup(page) == quotePageMarkup(false));
      const std::string withState = quotePageOf(book, code, false, &kTrialMoment);
      FUZZ_CHECK(markup(withState) == quotePageMarkup(true));
      FUZZ_CHECK(twticker::readQuoteDetails(withState).has_value());
      const twticker::QuoteExtraction plain = twticker::extractQuote(page, true);
      const twticker::QuoteExtraction stated = twticker::extractQuote(withState, true);
      FUZZ_CHECK(stated.name == plain.name && stated.updateTime == plain.updateTime);
    }
    const twticker::QuoteExtraction line = twticker::extractQuote(page, true);
    FUZZ_CHECK(line.name.size() <= 8 && line.price.size() <= 5 && line.change.size() <= 9);
  }
  const std::string caption = twticker::indexText(homePageOf(book, false));
  FUZZ_CHECK(caption.size() <= 64);
  return 0;
}
