// quote-relay's command line.
#include "quote-relay/options.h"

#include <charconv>
#include <optional>

#include "quote-relay/codes.h"

namespace twticker::relay {
namespace {

template <typename T>
std::optional<T> number(const std::string& text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The time limit options and where each goes.
milliseconds* timeLimit(Options& o, const std::string& name) {
  PaceLimits& pace = o.relay.pace;
  if (name == "--window-ms") return &pace.window;
  if (name == "--refresh-ms") return &pace.refresh;
  if (name == "--backoff-ms") return &pace.firstBackoff;
  if (name == "--max-backoff-ms") return &pace.maxBackoff;
  if (name == "--timeout-ms") return &o.relay.upstream.timeout;
  if (name == "--expire-ms") return &o.relay.expiry;
  if (name == "--first-wait-ms") return &o.firstAnswerWait;
  return nullptr;
}

std::string apply(Options& o, const std::string& name, const std::string& value) {
  if (name == "--port") {
    const auto port = number<std::uint16_t>(value);
    if (!port) return "--port wants a number from 0 to 65535, not \"" + value + "\"";
    o.port = *port;
  } else if (name == "--bind") {
    o.bindAddress = value;
  } else if (name == "--upstream") {
    if (!value.starts_with("http://") && !value.starts_with("https://")) {
      return "--upstream wants an http:// or https:// URL, not \"" + value + "\"";
    }
    o.relay.upstream.baseUrl = value;
    while (o.relay.upstream.baseUrl.ends_with('/')) o.relay.upstream.baseUrl.pop_back();
  } else if (name == "--ca-file") {
    o.relay.upstream.caFile = value;
  } else if (name == "--codes") {
    o.relay.preload = parseCodeList(value);
    if (o.relay.preload.empty()) {
      return "--codes wants codes of letters and digits (at most 6), comma-separated";
    }
  } else if (milliseconds* limit = timeLimit(o, name)) {
    // A day at most: a larger number is a typing slip, not a wish.
    const auto ms = number<std::uint32_t>(value);
    if (!ms || *ms == 0 || *ms > 86400000) {
      return name + " wants a number of milliseconds from 1 to 86400000, not \"" + value + "\"";
    }
    *limit = milliseconds(*ms);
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

}  // namespace twticker::relay
