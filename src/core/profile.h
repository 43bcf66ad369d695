// set.ini: the profile (INI) reader and the settings the ticker takes from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/holdings.h"

namespace twticker {

// Longest value the reader hands back; longer values are cut.
inline constexpr std::size_t kMaxProfileValue = 2047;
// Bytes of a settings file that are read at all: a set.ini holds a few lines, and a huge file put
// in its place by mistake must not fill the memory. What lies past this is ignored.
inline constexpr std::size_t kMaxProfileFile = 1024 * 1024;

// Names match without regard to ASCII case: the text with A-Z lowered, every other byte (Big5
// included) as it is.
std::string lowerAscii(std::string_view s);

// A parsed profile text. Section and key names match without regard to (ASCII) case, blanks
// around keys and values are dropped, CRLF and LF both end a line, the first occurrence wins and
// a UTF-8 byte-order mark at the very start is skipped.
class Profile {
 public:
  Profile() = default;
  static Profile parse(std::string_view text);
  // A file that is missing, cannot be read or is no regular file (never waited on) gives an
  // empty profile.
  static Profile load(const std::string& path);

  // The value (at most 2047 bytes), else `fallback`; trailing blanks are removed either way.
  std::string readString(std::string_view section, std::string_view key,
                         std::string_view fallback) const;

  // Whether the section's header stands in the text at all, even with no key under it.
  bool hasSection(std::string_view section) const;
  // Every key of the section with its value as readString gives it, in the order of the text;
  // keys as written, each only once (its first occurrence).
  std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;

 private:
  std::map<std::string, std::map<std::string, std::string>> m_sections;  // lower-cased names
  // Per lower-cased section, its keys as written, in the order of their first occurrence.
  std::map<std::string, std::vector<std::string>> m_keyOrder;
};

// How much of a bad entry a message about it repeats.
inline constexpr std::size_t kMaxQuotedEntryBytes = 40;

// KEY=VALUE as a message about a bad entry shows it, in double quotes: cut short past
// kMaxQuotedEntryBytes, with control bytes made harmless for a terminal.
std::string quotedEntry(std::string_view key, std::string_view value);

// The messages about a section's bad entries, one a line for stderr: at most `most` of them, then
// a line that counts the rest.
class BadEntryMessages {
 public:
  BadEntryMessages(std::string_view section, std::size_t most) : m_section(section), m_most(most) {}
  // "set.ini [SECTION]: "KEY=VALUE" WHY; ignored", or counted once there are `most`.
  void add(std::string_view key, std::string_view value, const std::string& why);
  // The messages, with the count of the rest at the end.
  std::vector<std::string> take();

 private:
  std::string m_section;
  std::size_t m_most;
  std::vector<std::string> m_messages;
  std::size_t m_unreported = 0;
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
  // Section "Display", key "Colors" set to 1: rising lines red, falling ones green.
  bool colours = false;
  // Section "Display", key "ErrorBoxes": 0 shows a failed fetch on its line and in its tooltip;
  // any other value, or none, opens an error box for it.
  bool errorBoxes = true;
  // Section "Holdings": the lots and the broker's rates, malformed entries left out.
  HoldingsSettings holdings;
};

TickerSettings readSettings(const Profile& profile);

// The executable's directory (with its trailing "/") followed by "set.ini".
std::string settingsPathFor(std::string_view executablePath);

}  // namespace twticker
