// The relay's heap over a full session with 50 watched codes, with and without the day's record:
// every answer of the session (one per 5 s from 08:30 to 13:30) moves every code's last trade,
// the worst case for the record. Prints the bytes in use after the session in each case.
#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "relay/day_book.h"
#include "relay/quote_book.h"

namespace {

using namespace twticker;
using namespace twticker::relay;

constexpr int kCodes = 50;
constexpr int kAnswers = (kDayCloseSecond - kDayFirstSecond) / 5;

std::size_t heapInUse() { return mallinfo2().uordblks; }

MisAnswer answerAt(int step) {
  MisAnswer answer;
  answer.indexPresent = true;
  const std::string time = clockText(kDayFirstSecond + step * 5);
  for (int i = 0; i <= kCodes; ++i) {
    MisQuote q;
    q.exchange = "tse";
    q.code = i == kCodes ? std::string(kIndexCode) : std::to_string(1101 + i);
    q.nameUtf8 = "台灣水泥";
    q.previousClose = 5500 + i;
    q.lastTrade = q.previousClose + (step % 40) - 20;  // a new price at every answer
    if (i < kCodes) {
      q.limitUp = q.previousClose * 11 / 10;
      q.limitDown = q.previousClose * 9 / 10;
      q.figures.volume = step * 10;
    }
    q.timeOfDay = time.substr(0, 5);
    q.stateFields.time = time;
    answer.quotes.push_back(q);
  }
  return answer;
}

// The heap after a session of answers, with the day recorded or not.
std::size_t session(bool record, std::size_t& points) {
  const std::size_t before = heapInUse();
  auto* book = new QuoteBook(std::chrono::hours(24));
  auto* day = new DayBook;
  day->startDay("20270104");
  const auto now = Clock::now();
  for (int i = 0; i < kCodes; ++i) book->request(std::to_string(1101 + i), now);
  for (int step = 0; step < kAnswers; ++step) {
    const BookQuery query = book->nextQuery(now);
    const MisAnswer answer = answerAt(step);
    book->apply(answer, query.codes, now);
    if (record) day->record(*book, query.codes, answer);
  }
  points = day->pointCount();
  const std::size_t used = heapInUse() - before;
  delete day;
  delete book;
  return used;
}

}  // namespace

int main() {
  std::size_t points = 0;
  const std::size_t without = session(false, points);
  const std::size_t with = session(true, points);
  std::printf("answers %d, codes %d, points recorded %zu\n", kAnswers, kCodes, points);
  std::printf("heap in use without the record: %zu bytes\n", without);
  std::printf("heap in use with the record:    %zu bytes\n", with);
  std::printf("the record's cost: %.2f MB\n", static_cast<double>(with - without) / (1024 * 1024));
  return 0;
}
