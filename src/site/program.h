// What quote-sim and quote-relay share as programs: the form of their command lines, the
// listening options, the stop on SIGINT and SIGTERM, and what main() does with all of it.
#pragma once

#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/signal_pipe.h"

namespace twticker::site {

// The whole of `text` as a number of type T, or nothing.
template <typename T>
std::optional<T> parseNumber(const std::string& text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Applies --port N or --bind ADDR. Nothing when `name` is another option; else an error text,
// empty when the value is good.
std::optional<std::string> applyListenOption(std::string& bindAddress, std::uint16_t& port,
                                             const std::string& name, const std::string& value);

// Applies one option with its value; returns an error text or empty.
using ApplyOption = std::function<std::string(const std::string& name, const std::string& value)>;

// Walks a command line: --help or -h sets `help`, --version `version`; every other option comes
// with its value, as "--name value" or "--name=value", and goes to `apply`. Returns the first
// error text, or empty.
std::string walkOptions(const std::vector<std::string>& args, bool& help, bool& version,
                        const ApplyOption& apply);

// A pipe whose read end becomes readable on SIGINT or SIGTERM, for as long as it lives; SIGPIPE
// is ignored.
SignalPipe stopOnSignals();

// main() of a quote site program: a command line error gives the usage on stderr and exit code
// 2, --help the usage on stdout and 0, --version the name and version on stdout and 0; else
// `serve` runs, and whatever it throws is reported under the program's name with exit code 1.
int runProgram(const char* name, const char* usage, const std::string& error, bool help,
               bool version, const std::function<int()>& serve);

// "quote-relay 0.1.0\n": the program's name and the project's version.
std::string versionLine(const char* name);

}  // namespace twticker::site
