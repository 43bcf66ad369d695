// set.ini: the profile (INI) reader and the settings the ticker takes from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace twticker {

// Longest value the reader hands back; longer values are cut.
inline constexpr std::size_t kMaxProfileValue = 2047;

// A parsed profile text. Section and key names match without regard to (ASCII) case, blanks
// around keys and values are dropped, CRLF and LF both end a line, the first occurrence wins and
// a UTF-8 byte-order mark at the very start is skipped.
class Profile {
 public:
  Profile() = default;
  static Profile parse(std::string_view text);
  // A file that is missing or cannot be read gives an empty profile.
  static Profile load(const std::string& path);

  // The value (at most 2047 bytes), else `fallback`; trailing blanks are removed either way.
  std::string readString(std::string_view section, std::string_view key,
                         std::string_view fallback) const;

 private:
  std::map<std::string, std::map<std::string, std::string>> m_sections;  // lower-cased names
};

struct ServerAddress {
  std::string host;
  std::uint16_t port = 80;
  bool operator==(const ServerAddress&) const = default;
};

// "host" or "host:port". Blanks, control bytes, "/" or "@", an empty host or a bad port make it
// no address at all.
std::optional<ServerAddress> parseHostSetting(std::string_view value);

struct TickerSettings {
  // Keys "1".."5" of section "All", in key order; key "5" feeds slot 6 (slot 5 is the query slot).
  std::array<std::string, 5> codes;
  // Section "Server", key "Host"; none when absent or unusable.
  std::optional<ServerAddress> server;
};

TickerSettings readSettings(const Profile& profile);

// The executable's directory (with its trailing "/") followed by "set.ini".
std::string settingsPathFor(std::string_view executablePath);

}  // namespace twticker
