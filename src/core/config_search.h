// Where set.ini is looked for: --config, beside the executable, the user's and the system's
// XDG configuration folders, then the settings shipped with the installation, in that order.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twticker {

// What the search may ask of the outside world; tests replace both.
struct ConfigEnvironment {
  // The value of an environment variable, none when it is not set.
  std::function<std::optional<std::string>(std::string_view name)> variable;
  // Whether the path names a regular file this process can read.
  std::function<bool(const std::string& path)> readableFile;
};

// The process's own environment and file system.
ConfigEnvironment systemConfigEnvironment();

// The user's configuration folder: $XDG_CONFIG_HOME when absolute, else $HOME/.config when $HOME
// is absolute; none otherwise.
std::optional<std::string> userConfigFolder(const ConfigEnvironment& environment);

// The settings an installation ships, for an executable in PREFIX/bin:
// PREFIX/etc/xdg/twticker/set.ini, or /etc/xdg/twticker/set.ini for the prefix /usr (and ROOT/etc
// for ROOT/usr, an unpacked package). None for an executable outside a bin folder.
std::optional<std::string> shippedSettingsPath(std::string_view executablePath);

// The places in the order they are tried: beside the executable, $XDG_CONFIG_HOME (default
// ~/.config), then each $XDG_CONFIG_DIRS entry (default /etc/xdg), and last the installation's
// shipped settings, so that any file of the user's or the system's wins. Relative XDG folders
// are ignored, as the XDG base directory rules ask.
std::vector<std::string> configCandidates(std::string_view executablePath,
                                          const ConfigEnvironment& environment);

struct ConfigChoice {
  enum class Outcome {
    Found,                  // `path` is the file to read
    NoneFound,              // no place holds one: the ticker starts with empty settings
    ConfigOptionUnreadable  // --config names a file that is missing or cannot be read
  };
  Outcome outcome = Outcome::NoneFound;
  std::string path;  // the chosen file; for ConfigOptionUnreadable the file --config named
  bool operator==(const ConfigChoice&) const = default;
};

// The first readable set.ini. A file given with --config is taken alone: it is never replaced
// by one found elsewhere.
ConfigChoice findConfig(const std::optional<std::string>& configOption,
                        std::string_view executablePath, const ConfigEnvironment& environment);

}  // namespace twticker
