// quote-sim's command line.
#include "quote-sim/options.h"

#include "site/program.h"

namespace twticker::sim {
namespace {

// Applies one option with its value; returns an error text or empty.
std::string apply(Options& o, const std::string& name, const std::string& value) {
  if (auto listen = site::applyListenOption(o.bindAddress, o.port, name, value)) return *listen;
  if (name == "--seed") {
    o.seed = site::parseNumber<std::uint64_t>(value);
    if (!o.seed) return "--seed wants a whole number, not \"" + value + "\"";
  } else if (name == "--step-ms") {
    const auto ms = site::parseNumber<std::uint32_t>(value);
    if (!ms || *ms == 0) return "--step-ms wants a positive number, not \"" + value + "\"";
    o.step = std::chrono::milliseconds(*ms);
  } else {
    return "unknown option " + name;
  }
  return {};
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  parsed.error = site::walkOptions(
      args, parsed.options.help, parsed.options.version,
      [&](const auto& name, const auto& value) { return apply(parsed.options, name, value); });
  return parsed;
}

}  // namespace twticker::sim
