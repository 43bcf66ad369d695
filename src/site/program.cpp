// What quote-sim and quote-relay share as programs.
#include "site/program.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace twticker::site {

std::optional<std::string> applyListenOption(std::string& bindAddress, std::uint16_t& port,
                                             const std::string& name, const std::string& value) {
  if (name == "--port") {
    const auto number = parseNumber<std::uint16_t>(value);
    if (!number) return "--port wants a number from 0 to 65535, not \"" + value + "\"";
    port = *number;
    return std::string();
  }
  if (name == "--bind") {
    bindAddress = value;
    return std::string();
  }
  return std::nullopt;
}

std::string walkOptions(const std::vector<std::string>& args, bool& help, bool& version,
                        const ApplyOption& apply) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    if (name == "--help" || name == "-h") {
      help = true;
      continue;
    }
    if (name == "--version") {
      version = true;
      continue;
    }
    std::string value;
    if (const std::size_t eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return name.starts_with("--") ? name + " wants a value" : "unknown option " + name;
    }
    if (std::string error = apply(name, value); !error.empty()) return error;
  }
  return {};
}

SignalPipe stopOnSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  return SignalPipe({SIGINT, SIGTERM}, SignalPipe::Interrupted::Fail);
}

std::string versionLine(const char* name) {
  return std::string(name) + " " + TWTICKER_VERSION + "\n";
}

int runProgram(const char* name, const char* usage, const std::string& error, bool help,
               bool version, const std::function<int()>& serve) {
  if (!error.empty()) {
    std::fprintf(stderr, "%s: %s\n%s", name, error.c_str(), usage);
    return 2;
  }
  if (help) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (version) {
    std::fputs(versionLine(name).c_str(), stdout);
    return 0;
  }
  try {
    return serve();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    return 1;
  }
}

}  // namespace twticker::site
