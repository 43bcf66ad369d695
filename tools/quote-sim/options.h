// quote-sim's command line.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace twticker::sim {

struct Options {
  std::string bindAddress = "127.0.0.1";
  std::uint16_t port = 0;
  std::optional<std::uint64_t> seed;     // none: a different walk every run
  std::chrono::milliseconds step{2000};  // how often the market moves
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the command line is good
};

// --port N, --bind ADDR, --seed N, --step-ms N, --help, --version.
ParsedOptions parseOptions(const std::vector<std::string>& args);

inline constexpr const char* kUsage =
    "usage: quote-sim [--port N] [--bind ADDR] [--seed N] [--step-ms N]\n"
    "       quote-sim --help | --version\n"
    "  Serves a simulated Taiwan stock quote site over HTTP/1.0: quote pages at /q/q?s=CODE\n"
    "  and the market index at /, in Big5, and the walk's day at /q/d?s=CODE. Prints \"port N\"\n"
    "  once it listens.\n"
    "  --port N     port to listen on; 0 (the default) lets the system pick a free one\n"
    "  --bind ADDR  IPv4 address to listen on (default 127.0.0.1)\n"
    "  --seed N     seed of the price walk, for a repeatable run\n"
    "  --step-ms N  milliseconds between two moves of the market (default 2000)\n"
    "  --version    print the version and end\n";

}  // namespace twticker::sim
