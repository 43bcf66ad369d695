// What happens before the window system is touched: the command line, the settings file, the
// Qt platform. Plain C++, so that --help and its kin work without a display.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "core/config_search.h"

namespace twticker {

// Exit code of a usage error or an unreadable --config file; no window is shown.
inline constexpr int kUsageExitCode = 2;

struct Launch {
  std::optional<int> exitCode;  // set: end now with this code
  std::string settingsPath;     // empty when no set.ini was found
};

// Reads the command line (the arguments after the program's name) and finds set.ini. Help and
// version go to `out`, every error with the usage to `err`.
Launch prepareLaunch(std::string_view programName, std::span<const std::string_view> arguments,
                     std::string_view executablePath, const ConfigEnvironment& environment,
                     std::ostream& out, std::ostream& err);

// The running executable's full path, symbolic links resolved; `fallback` when the system does
// not tell.
std::string runningExecutablePath(std::string_view fallback);

// On a Wayland desktop that also offers X11, asks Qt for XWayland (see preferredPlatform).
void choosePlatform(std::span<const std::string_view> arguments);

}  // namespace twticker
