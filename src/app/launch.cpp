// What happens before the window system is touched: the command line, the settings file, the
// Qt platform.
#include "app/launch.h"

#include <cstdlib>
#include <filesystem>

#include "core/command_line.h"
#include "core/platform_choice.h"

namespace twticker {

namespace {

std::string baseName(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

Launch prepareLaunch(std::string_view programName, std::span<const std::string_view> arguments,
                     std::string_view executablePath, const ConfigEnvironment& environment,
                     std::ostream& out, std::ostream& err) {
  const std::string name = baseName(programName);
  const CommandLine line = parseCommandLine(arguments);
  switch (line.action) {
    case CommandLine::Action::Help:
      out << usageText(name) << std::flush;
      return {0, {}};
    case CommandLine::Action::Version:
      out << versionText(TWTICKER_VERSION) << std::flush;
      return {0, {}};
    case CommandLine::Action::Usage:
      err << name << ": " << line.problem << "\n" << usageText(name) << std::flush;
      return {kUsageExitCode, {}};
    case CommandLine::Action::Run:
      break;
  }
  const ConfigChoice choice = findConfig(line.configFile, executablePath, environment);
  if (choice.outcome == ConfigChoice::Outcome::ConfigOptionUnreadable) {
    err << name << ": cannot read the settings file \"" << choice.path << "\"\n" << std::flush;
    return {kUsageExitCode, {}};
  }
  return {std::nullopt, choice.path};
}

std::string runningExecutablePath(std::string_view fallback) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || path.empty()) return std::string(fallback);
  return path.string();
}

void choosePlatform(std::span<const std::string_view> arguments) {
  const EnvironmentLookup variable = [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  if (const auto platform = preferredPlatform(variable, arguments)) {
    // Read by QGuiApplication as it starts; this process starts no other program.
    setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
  }
}

}  // namespace twticker
