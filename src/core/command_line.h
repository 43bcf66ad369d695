// The ticker's command line: --help, --version and --config FILE, beside Qt's own options.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace twticker {

struct CommandLine {
  enum class Action { Run, Help, Version, Usage };
  Action action = Action::Run;
  std::optional<std::string> configFile;  // --config FILE
  std::string problem;                    // for Usage: what was wrong, one line
};

// Reads the arguments after the program's name. Qt's own options (-platform, -display, ...,
// with one dash or two) are let through for Qt to take; anything else is a usage error.
CommandLine parseCommandLine(std::span<const std::string_view> arguments);

// The usage text, ending in a newline.
std::string usageText(std::string_view programName);

// "twticker VERSION", ending in a newline.
std::string versionText(std::string_view version);

}  // namespace twticker
