// The quote relay installed beside the ticker.
#include "core/local_relay.h"

namespace twticker {

bool isLocalRelay(const ServerAddress& server, std::uint16_t port) {
  return server.port == port &&
         (server.host == kRelayBindAddress || lowerAscii(server.host) == "localhost");
}

std::vector<std::string> relayArguments(std::uint16_t port) {
  return {"--bind",      std::string(kRelayBindAddress),       "--port", std::to_string(port),
          "--idle-exit", std::to_string(kRelayIdleExitSeconds)};
}

std::string relayProgramBeside(std::string_view executablePath) {
  const auto slash = executablePath.rfind('/');
  if (slash == std::string_view::npos) return {};
  return std::string(executablePath.substr(0, slash + 1)) + std::string(kRelayProgramName);
}

}  // namespace twticker
