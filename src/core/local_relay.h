// The quote relay installed beside the ticker: where it listens, how its systemd unit starts it,
// and the command that turns its socket on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/profile.h"

namespace twticker {

inline constexpr std::string_view kRelayProgramName = "quote-relay";
inline constexpr std::string_view kRelayBindAddress = "127.0.0.1";
inline constexpr std::uint16_t kRelayPort = 8190;
// The relay ends by itself after this long without a client, as its systemd unit has it.
inline constexpr int kRelayIdleExitSeconds = 600;
// What turns the relay on for good: its socket, which starts it when a ticker first asks.
inline constexpr std::string_view kRelayTurnOnCommand =
    "systemctl --user enable --now quote-relay.socket";

// Whether `server` is this machine's relay: its port (`port`, tests choose their own) on
// 127.0.0.1 or localhost.
bool isLocalRelay(const ServerAddress& server, std::uint16_t port = kRelayPort);

// The relay's options after its program, the same as its systemd unit's: "--bind", "127.0.0.1",
// "--port", "8190", "--idle-exit", "600" (the port `port`).
std::vector<std::string> relayArguments(std::uint16_t port = kRelayPort);

// The relay beside the ticker: `executablePath`'s folder and "quote-relay"; empty for a path
// without a folder.
std::string relayProgramBeside(std::string_view executablePath);

}  // namespace twticker
