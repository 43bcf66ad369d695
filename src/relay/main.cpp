// quote-relay: the exchange's live quotes as the quote pages twticker reads.
#include <fcntl.h>
#include <sys/socket.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#include "relay/options.h"
#include "relay/relay.h"
#include "site/page_templates.h"
#include "site/program.h"
#include "site/server.h"

namespace {

using namespace twticker;
using namespace twticker::relay;

void logLine(std::string_view line) {
  std::fprintf(stderr, "quote-relay: %.*s\n", static_cast<int>(line.size()), line.data());
}

// The listening socket systemd passed (socket activation), or -1 when none was passed.
int passedSocket() {
  const int count = sd_listen_fds(1);
  if (count < 0) throw std::runtime_error("the sockets systemd passed cannot be taken");
  if (count == 0) return -1;
  if (count > 1) throw std::runtime_error("systemd passed more than one socket; give it one");
  const int fd = SD_LISTEN_FDS_START;
  if (sd_is_socket_inet(fd, AF_INET, SOCK_STREAM, 1, 0) <= 0) {
    throw std::runtime_error("the socket systemd passed is not a listening IPv4 TCP socket");
  }
  return fd;
}

int serve(const Options& options) {
  const SignalPipe stop = twticker::site::stopOnSignals();
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe2 failed");
  site::pageTemplates(site::Origin::Relayed);  // a text without a Big5 form fails here
  Relay relay(options.relay, logLine);
  site::ServerOptions serverOptions;
  serverOptions.bindAddress = options.bindAddress;
  serverOptions.port = options.port;
  serverOptions.holdLimit = options.firstAnswerWait;
  serverOptions.listenFd = passedSocket();
  serverOptions.idleLimit = options.idleExit;
  site::Server server(
      serverOptions, [&](const site::Request& r) { return relay.answer(r); }, logLine,
      [&](const site::Request& r) { return relay.ready(r); });
  relay.start(wake[1]);
  const std::string where =
      serverOptions.listenFd >= 0
          ? "the socket systemd passed (port " + std::to_string(server.port()) + ")"
          : options.bindAddress + ":" + std::to_string(server.port());
  std::fprintf(stderr, "quote-relay: listening on %s, quotes from %s\n", where.c_str(),
               options.relay.upstream.baseUrl.c_str());
  std::printf("port %u\n", server.port());
  std::fflush(stdout);
  if (server.run(stop.readFd(), wake[0]) == site::Server::End::Idle) {
    logLine("no client for " + std::to_string(options.idleExit.count() / 1000) + " s, ending");
  }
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
                                    parsed.options.version, [&] { return serve(parsed.options); });
}
