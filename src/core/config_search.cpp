// Where set.ini is looked for: --config, beside the executable, the XDG configuration folders,
// the installation's shipped settings.
#include "core/config_search.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/profile.h"

namespace twticker {

namespace {

constexpr std::string_view kProgramFolder = "twticker";
constexpr std::string_view kFileName = "set.ini";
constexpr std::string_view kDefaultSystemFolders = "/etc/xdg";

bool isAbsolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string inFolder(std::string_view folder) {
  std::string path(folder);
  if (path.back() != '/') path += '/';
  return path + std::string(kProgramFolder) + '/' + std::string(kFileName);
}

// Set and not empty: the XDG rules treat an empty variable as an unset one.
std::optional<std::string> nonEmpty(const ConfigEnvironment& environment, std::string_view name) {
  std::optional<std::string> value = environment.variable(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> userConfigFolder(const ConfigEnvironment& environment) {
  if (const auto configHome = nonEmpty(environment, "XDG_CONFIG_HOME")) {
    if (isAbsolute(*configHome)) return *configHome;
  }
  // A relative XDG_CONFIG_HOME is invalid and falls back to the default.
  if (const auto home = nonEmpty(environment, "HOME"); home && isAbsolute(*home)) {
    return *home + (home->back() == '/' ? ".config" : "/.config");
  }
  return std::nullopt;
}

namespace {

std::vector<std::string> systemFolders(const ConfigEnvironment& environment) {
  const std::string list =
      nonEmpty(environment, "XDG_CONFIG_DIRS").value_or(std::string(kDefaultSystemFolders));
  std::vector<std::string> folders;
  std::string_view rest = list;
  while (true) {
    const auto colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    if (isAbsolute(entry)) folders.emplace_back(entry);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return folders;
}

}  // namespace

std::optional<std::string> shippedSettingsPath(std::string_view executablePath) {
  const auto slash = executablePath.rfind('/');
  if (slash == std::string_view::npos || !isAbsolute(executablePath)) return std::nullopt;
  std::string_view prefix = executablePath.substr(0, slash);
  if (prefix != "/bin" && !prefix.ends_with("/bin")) return std::nullopt;
  prefix.remove_suffix(4);
  // A /usr installation keeps its settings in the /etc beside /usr, as Debian packages do.
  if (prefix == "/usr" || prefix.ends_with("/usr")) prefix.remove_suffix(4);
  return std::string(prefix) + "/etc/xdg/" + std::string(kProgramFolder) + '/' +
         std::string(kFileName);
}

ConfigEnvironment systemConfigEnvironment() {
  ConfigEnvironment environment;
  environment.variable = [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  environment.readableFile = [](const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    return std::ifstream(path, std::ios::binary).is_open();
  };
  return environment;
}

std::vector<std::string> configCandidates(std::string_view executablePath,
                                          const ConfigEnvironment& environment) {
  std::vector<std::string> candidates{settingsPathFor(executablePath)};
  if (const auto folder = userConfigFolder(environment)) candidates.push_back(inFolder(*folder));
  for (const std::string& folder : systemFolders(environment)) {
    candidates.push_back(inFolder(folder));
  }
  const auto shipped = shippedSettingsPath(executablePath);
  if (shipped && std::find(candidates.begin(), candidates.end(), *shipped) == candidates.end()) {
    candidates.push_back(*shipped);
  }
  return candidates;
}

ConfigChoice findConfig(const std::optional<std::string>& configOption,
                        std::string_view executablePath, const ConfigEnvironment& environment) {
  using Outcome = ConfigChoice::Outcome;
  if (configOption) {
    const bool readable = !configOption->empty() && environment.readableFile(*configOption);
    return {readable ? Outcome::Found : Outcome::ConfigOptionUnreadable, *configOption};
  }
  for (const std::string& candidate : configCandidates(executablePath, environment)) {
    if (environment.readableFile(candidate)) return {Outcome::Found, candidate};
  }
  return {Outcome::NoneFound, {}};
}

}  // namespace twticker
