// quote-relay's CPU: one page served from its cache, one refresh (reading the service's answer
// for 100 watched codes and the index into the cache), and the worst shapes of a 4 MB answer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "relay/mis_answer.h"
#include "relay/quote_book.h"
#include "relay/relay_pages.h"
#include "site/http.h"
#include "site/site.h"

namespace {

using namespace twticker;
using namespace twticker::relay;

constexpr int kWatched = 100;

std::string code(int i) { return std::to_string(1101 + i); }

// An answer like the service's for the index and kWatched stocks, with its usual fields.
std::string answerFor100() {
  std::string entries =
      R"({"c":"t00","ex":"tse","n":"發行量加權股價指數","z":"17500.1200","y":"17400.0000",)"
      R"("t":"13:30:00","d":"20260114","h":"17510.0000","l":"17390.0000","o":"17400.0000"})";
  for (int i = 0; i < kWatched; ++i) {
    const std::string price = std::to_string(50 + i) + ".5000";
    entries +=
        R"(,{"tv":"12","ps":"12","pz":")" + price + R"(","a":")" + price +
        R"(_61.0000_62.0000_63.0000_64.0000_","b":")" + price +
        R"(_59.0000_58.0000_57.0000_56.0000_","c":")" + code(i) + R"(","d":"20260114","ch":")" +
        code(i) + R"(.tw","f":"1_2_3_4_5_","g":"5_4_3_2_1_","h":")" + price + R"(","l":")" + price +
        R"(","n":"台灣水泥","o":")" + price + R"(","ex":"tse","t":"13:30:00","u":"160.0000",)" +
        R"("v":"19830","w":"45.0000","nf":"台灣水泥股份有限公司","y":"55.0000","z":")" + price +
        R"("})";
  }
  return R"({"msgArray":[)" + entries + R"(],"rtcode":"0000","rtmessage":"OK"})";
}

QuoteBook watching100() {
  QuoteBook book(std::chrono::minutes(10));
  const auto now = Clock::now();
  book.requestIndex(now);
  for (int i = 0; i < kWatched; ++i) book.request(code(i), now);
  return book;
}

void BM_Refresh100Codes(benchmark::State& state) {
  const std::string body = answerFor100();
  QuoteBook book = watching100();
  const auto now = Clock::now();
  for (auto _ : state) {
    const BookQuery query = book.nextQuery(now);
    const MisAnswer answer = parseMisAnswer(body);
    book.apply(answer, query.codes, now);
    benchmark::DoNotOptimize(query.channels);
  }
  state.counters["answer_bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_Refresh100Codes);

std::string repeated(std::string_view piece, std::size_t bytes, char separator = '\0') {
  std::string text;
  text.reserve(bytes);
  while (text.size() + piece.size() + 1 < bytes) {
    if (separator && !text.empty()) text += separator;
    text += piece;
  }
  return text;
}

// Answers of about 4 MB (just under the cap) in the shapes that cost a reader most.
std::string worstShape(int shape) {
  const std::size_t room = kMaxAnswerBytes - 64;
  switch (shape) {
    case 0:  // a million empty objects as entries
      return R"({"rtcode":"0000","msgArray":[)" + repeated("{}", room, ',') + "]}";
    case 1:  // a million empty objects under a key the relay does not read
      return R"({"rtcode":"0000","msgArray":[],"x":[)" + repeated("{}", room, ',') + "]}";
    case 2:  // nesting as deep as the bytes allow
      return R"({"rtcode":"0000","msgArray":[)" + std::string(room / 2, '[') +
             std::string(room / 2, ']') + "]}";
    case 3:  // one huge string
      return R"({"rtcode":"0000","msgArray":[{"n":")" + std::string(room, 'A') + R"("}]})";
    default: {  // the largest answer taken: every entry the cap allows, all of them read
      std::string entries = answerFor100();
      const std::string one = entries.substr(entries.find(R"({"tv")"));
      const std::string entry = one.substr(0, one.find("},") + 1);
      std::string list;
      for (std::size_t i = 0; i < kMaxAnswerEntries; ++i) list += (i ? "," : "") + entry;
      return R"({"rtcode":"0000","msgArray":[)" + list + "]}";
    }
  }
}

void BM_ParseWorstShape(benchmark::State& state) {
  const std::string body = worstShape(static_cast<int>(state.range(0)));
  std::string error;
  for (auto _ : state) {
    const MisAnswer answer = parseMisAnswer(body);
    error = answer.error;
    benchmark::DoNotOptimize(answer.quotes.data());
  }
  state.counters["answer_bytes"] = static_cast<double>(body.size());
  state.SetLabel(error.empty() ? "read" : error);
}
BENCHMARK(BM_ParseWorstShape)->ArgName("shape")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

class BookPages : public site::PageSource {
 public:
  explicit BookPages(const QuoteBook& book) : m_book(book) {}
  std::string home() const override { return homePageOf(m_book); }
  std::string quote(std::string_view c) const override { return quotePageOf(m_book, c); }
  site::Origin origin() const override { return site::Origin::Relayed; }
  std::string_view software() const override { return "quote-relay"; }

 private:
  const QuoteBook& m_book;
};

void BM_ServeQuotePage(benchmark::State& state) {
  QuoteBook book = watching100();
  const MisAnswer answer = parseMisAnswer(answerFor100());
  for (int batch = 0; batch < 2; ++batch)
    book.apply(answer, book.nextQuery(Clock::now()).codes, Clock::now());
  const BookPages pages(book);
  const site::Request request{"GET", "/q/q?s=" + code(42), "HTTP/1.0"};
  for (auto _ : state) {
    benchmark::DoNotOptimize(site::responseBytes(site::answer(request, pages)));
  }
}
BENCHMARK(BM_ServeQuotePage);

void BM_ServeHomePage100Codes(benchmark::State& state) {
  QuoteBook book = watching100();
  const MisAnswer answer = parseMisAnswer(answerFor100());
  for (int batch = 0; batch < 2; ++batch)
    book.apply(answer, book.nextQuery(Clock::now()).codes, Clock::now());
  const BookPages pages(book);
  const site::Request request{"GET", "/", "HTTP/1.0"};
  for (auto _ : state) {
    benchmark::DoNotOptimize(site::responseBytes(site::answer(request, pages)));
  }
}
BENCHMARK(BM_ServeHomePage100Codes);

}  // namespace

BENCHMARK_MAIN();
