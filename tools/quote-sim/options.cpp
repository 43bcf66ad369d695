// quote-sim's command line.
#include "quote-sim/options.h"

#include <charconv>

namespace twticker::sim {
namespace {

template <typename T>
std::optional<T> number(const std::string& text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Applies one option with its value; returns an error text or empty.
std::string apply(Options& o, const std::string& name, const std::string& value) {
  if (name == "--port") {
    const auto port = number<std::uint16_t>(value);
    if (!port) return "--port wants a number from 0 to 65535, not \"" + value + "\"";
    o.port = *port;
  } else if (name == "--bind") {
    o.bindAddress = value;
  } else if (name == "--seed") {
    o.seed = number<std::uint64_t>(value);
    if (!o.seed) return "--seed wants a whole number, not \"" + value + "\"";
  } else if (name == "--step-ms") {
    const auto ms = number<std::uint32_t>(value);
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
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    if (name == "--help" || name == "-h") {
      parsed.options.help = true;
      continue;
    }
    std::string value;
    if (const std::size_t eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      parsed.error = name.starts_with("--") ? name + " wants a value" : "unknown option " + name;
      return parsed;
    }
    parsed.error = apply(parsed.options, name, value);
    if (!parsed.error.empty()) return parsed;
  }
  return parsed;
}

}  // namespace twticker::sim
