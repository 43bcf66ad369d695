// quote-relay: the exchange's live quotes as the quote pages twticker reads.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "quote-relay/options.h"
#include "quote-relay/relay.h"
#include "quote-site/page_templates.h"
#include "quote-site/program.h"
#include "quote-site/server.h"

namespace {

using namespace twticker;
using namespace twticker::relay;

void logLine(std::string_view line) {
  std::fprintf(stderr, "quote-relay: %.*s\n", static_cast<int>(line.size()), line.data());
}

int serve(const Options& options) {
  const int stopFd = twticker::site::stopOnSignals();
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe2 failed");
  site::pageTemplates(site::Origin::Relayed);  // a text without a Big5 form fails here
  Relay relay(options.relay, logLine);
  site::ServerOptions serverOptions;
  serverOptions.bindAddress = options.bindAddress;
  serverOptions.port = options.port;
  serverOptions.holdLimit = options.firstAnswerWait;
  site::Server server(
      serverOptions, [&](const site::Request& r) { return relay.answer(r); }, logLine,
      [&](const site::Request& r) { return relay.ready(r); });
  relay.start(wake[1]);
  std::fprintf(stderr, "quote-relay: listening on %s:%u, quotes from %s\n",
               options.bindAddress.c_str(), server.port(), options.relay.upstream.baseUrl.c_str());
  std::printf("port %u\n", server.port());
  std::fflush(stdout);
  server.run(stopFd, wake[0]);
  if (!relay.stop()) {
    // A stop is never held up by the worker, whatever it is doing.
    std::fprintf(stderr, "quote-relay: stopped without waiting for the worker\n");
    std::fflush(nullptr);
    std::_Exit(0);
  }
  std::fprintf(stderr, "quote-relay: stopped\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  return twticker::site::runProgram("quote-relay", kUsage, parsed.error, parsed.options.help,
                                    [&] { return serve(parsed.options); });
}
