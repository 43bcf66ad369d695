// quote-sim: the demo quote site that twticker's run command starts beside the ticker.
#include <cstdio>
#include <exception>
#include <random>

#include "page_form/page_form.h"
#include "quote-sim/market.h"
#include "quote-sim/options.h"
#include "quote-sim/site.h"
#include "site/page_templates.h"
#include "site/program.h"
#include "site/server.h"

namespace {

using namespace twticker::sim;
using namespace twticker::site;

// The day has been going for a while when the first page is asked for.
constexpr int kOpeningSteps = 150;
// A long quiet spell is not walked off step by step on one request.
constexpr long long kMaxCatchUp = 1000;

int serve(const Options& options) {
  const twticker::SignalPipe stop = twticker::site::stopOnSignals();
  const std::uint64_t seed = options.seed.value_or(std::random_device{}());
  Market market(seed);
  SimDay day(market, taipeiDate(std::time(nullptr)));
  const auto walk = [&](long long steps) {
    for (long long i = 0; i < steps; ++i) {
      market.step();
      day.record(market);
    }
  };
  walk(kOpeningSteps);
  pageTemplates();  // a text without a Big5 form fails here, not at the first request
  const auto start = std::chrono::steady_clock::now();
  long long stepsDone = 0;
  auto handler = [&](const Request& request) {
    const long long due = (std::chrono::steady_clock::now() - start) / options.step;
    walk(std::min(due - stepsDone, kMaxCatchUp));
    stepsDone = due;
    const std::string clock = taipeiClockTime(std::time(nullptr));
    return answer(request, market, clock.substr(0, twticker::kTimeOfDayWidth), clock, &day);
  };
  auto logger = [](std::string_view line) {
    std::fprintf(stderr, "quote-sim: %.*s\n", static_cast<int>(line.size()), line.data());
  };
  ServerOptions serverOptions;
  serverOptions.bindAddress = options.bindAddress;
  serverOptions.port = options.port;
  Server server(serverOptions, handler, logger);
  std::fprintf(stderr, "quote-sim: listening on %s:%u, seed %llu\n", options.bindAddress.c_str(),
               server.port(), static_cast<unsigned long long>(seed));
  std::printf("port %u\n", server.port());
  std::fflush(stdout);
  server.run(stop.readFd());
  std::fprintf(stderr, "quote-sim: stopped\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  return twticker::site::runProgram("quote-sim", kUsage, parsed.error, parsed.options.help,
                                    parsed.options.version, [&] { return serve(parsed.options); });
}
