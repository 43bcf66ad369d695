// set.ini on any bytes: values within 2047 bytes without trailing spaces, and a host setting that
// is either refused or free of every byte that could change the meaning of a URL.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/profile.h"
#include "fuzz_check.h"

namespace {

bool isForbiddenInHost(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return c <= 0x20 || c == 0x7F || std::string_view("/@?#\\:").find(ch) != std::string_view::npos;
}

void checkValue(const std::string& value) {
  FUZZ_CHECK(value.size() <= twticker::kMaxProfileValue);
  // Trailing spaces go; a tab kept inside quotes stays, as the reader is meant to do.
  FUZZ_CHECK(value.empty() || value.back() != ' ');
}

void checkHost(std::string_view setting) {
  const std::optional<twticker::ServerAddress> address = twticker::parseHostSetting(setting);
  if (!address) return;
  FUZZ_CHECK(!address->host.empty());
  for (const char c : address->host) FUZZ_CHECK(!isForbiddenInHost(c));
  FUZZ_CHECK(address->port >= 1);
  FUZZ_CHECK(setting.starts_with(address->host));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const twticker::Profile profile = twticker::Profile::parse(text);
  const twticker::TickerSettings settings = twticker::readSettings(profile);
  for (const std::string& code : settings.codes) checkValue(code);
  checkValue(profile.readString("Server", "Host", " "));
  // The settings' host and the raw text as a host setting of its own.
  if (settings.server) checkHost(settings.server->host);
  checkHost(text);
  return 0;
}
