// quote-relay's command line.
#include "relay/options.h"

#include <optional>

#include "relay/calendar_options.h"
#include "relay/codes.h"
#include "site/program.h"

namespace twticker::relay {
namespace {

// The time limit options and where each goes.
milliseconds* timeLimit(Options& o, const std::string& name) {
  PaceLimits& pace = o.relay.pace;
  if (name == "--window-ms") return &pace.window;
  if (name == "--refresh-ms") return &o.relay.refresh;
  if (name == "--off-hours-refresh-ms") return &o.relay.offHoursRefresh;
  if (name == "--closed-day-refresh-ms") return &o.relay.closedDayRefresh;
  if (name == "--stale-ms") return &o.relay.staleAfter;
  if (name == "--recheck-ms") return &o.relay.recheck;
  if (name == "--backoff-ms") return &pace.firstBackoff;
  if (name == "--max-backoff-ms") return &pace.maxBackoff;
  if (name == "--blocked-backoff-ms") return &pace.blockedBackoff;
  if (name == "--max-blocked-backoff-ms") return &pace.maxBlockedBackoff;
  if (name == "--blocked-after-ms") return &o.relay.blockedAfter;
  if (name == "--timeout-ms") return &o.relay.upstream.timeout;
  if (name == "--expire-ms") return &o.relay.expiry;
  if (name == "--first-wait-ms") return &o.firstAnswerWait;
  return nullptr;
}

std::string apply(Options& o, const std::string& name, const std::string& value) {
  if (auto listen = site::applyListenOption(o.bindAddress, o.port, name, value)) return *listen;
  if (name == "--upstream") {
    if (!value.starts_with("http://") && !value.starts_with("https://")) {
      return "--upstream wants an http:// or https:// URL, not \"" + value + "\"";
    }
    o.relay.upstream.baseUrl = value;
    while (o.relay.upstream.baseUrl.ends_with('/')) o.relay.upstream.baseUrl.pop_back();
  } else if (name == "--ca-file") {
    o.relay.upstream.caFile = value;
    o.relay.calendar.caFile = value;
  } else if (auto calendar = applyCalendarOption(o.relay, name, value)) {
    return *calendar;
  } else if (name == "--codes") {
    o.relay.preload = parseCodeList(value);
    if (o.relay.preload.empty()) {
      return "--codes wants codes of letters and digits (at most 6), comma-separated";
    }
  } else if (name == "--idle-exit") {
    // A day at most, as for the time limits below.
    const auto seconds = site::parseNumber<std::uint32_t>(value);
    if (!seconds || *seconds > 86400) {
      return "--idle-exit wants a number of seconds from 0 to 86400, not \"" + value + "\"";
    }
    o.idleExit = std::chrono::seconds(*seconds);
  } else if (milliseconds* limit = timeLimit(o, name)) {
    // A day at most: a larger number is a typing slip, not a wish.
    const auto ms = site::parseNumber<std::uint32_t>(value);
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
  parsed.options.relay.calendar.url = kDefaultCalendarUrl;
  parsed.options.relay.calendar.cacheDir = defaultCacheDir();
  parsed.error = site::walkOptions(
      args, parsed.options.help, parsed.options.version,
      [&](const auto& name, const auto& value) { return apply(parsed.options, name, value); });
  return parsed;
}

}  // namespace twticker::relay
