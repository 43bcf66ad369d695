// Quote line extraction from a realistic ~40 KB Big5 page, beside plain marker scans of the
// same page as baselines: std::string_view::find and a memchr-based search.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "core/quote_page.h"
#include "support/fixtures.h"

namespace {

constexpr std::array<std::string_view, 4> kMarkers = {"nowrap>", "stkname", "nowrap><b>",
                                                      "nowrap><font"};

const std::string& page() {
  static const std::string bytes = twticker::test::readFixture("quote_2330.html");
  return bytes;
}

std::size_t memchrFind(std::string_view marker, std::string_view text) {
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  while (static_cast<std::size_t>(end - at) >= marker.size()) {
    const auto* hit = static_cast<const char*>(
        std::memchr(at, marker.front(), static_cast<std::size_t>(end - at) - marker.size() + 1));
    if (hit == nullptr) return 0;
    if (std::memcmp(hit, marker.data(), marker.size()) == 0) {
      return static_cast<std::size_t>(hit - text.data()) + 1;
    }
    at = hit + 1;
  }
  return 0;
}

void BM_ExtractQuoteWithUpdateTime(benchmark::State& state) {
  const std::string_view body = page();
  for (auto _ : state) {
    twticker::QuoteExtraction q = twticker::extractQuote(body, true);
    std::string line = twticker::quoteLine(q);
    benchmark::DoNotOptimize(q);
    benchmark::DoNotOptimize(line);
  }
  state.counters["page_bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_ExtractQuoteWithUpdateTime);

void BM_BaselineStringViewFind(benchmark::State& state) {
  const std::string_view body = page();
  for (auto _ : state) {
    std::size_t sum = 0;
    for (const std::string_view marker : kMarkers) {
      const std::size_t at = body.find(marker);
      sum += at == std::string_view::npos ? 0 : at + 1;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_BaselineStringViewFind);

void BM_BaselineMemchr(benchmark::State& state) {
  const std::string_view body = page();
  for (auto _ : state) {
    std::size_t sum = 0;
    for (const std::string_view marker : kMarkers) sum += memchrFind(marker, body);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_BaselineMemchr);

}  // namespace

BENCHMARK_MAIN();
