// The ticker's command line: --help, --version and --config FILE, beside Qt's own options.
#include "core/command_line.h"

#include <algorithm>
#include <array>

namespace twticker {

namespace {

// Options that QGuiApplication, QApplication and the X11 platform take, written without their
// dash. Those of the first list take the next argument as their value.
constexpr std::array<std::string_view, 16> kQtOptionsWithValue{"platform",
                                                               "platformpluginpath",
                                                               "platformtheme",
                                                               "plugin",
                                                               "qwindowgeometry",
                                                               "geometry",
                                                               "qwindowtitle",
                                                               "title",
                                                               "qwindowicon",
                                                               "icon",
                                                               "session",
                                                               "display",
                                                               "name",
                                                               "visual",
                                                               "style",
                                                               "stylesheet"};
constexpr std::array<std::string_view, 6> kQtFlags{"reverse", "sync",        "nograb",
                                                   "dograb",  "widgetcount", "testability"};
// Options Qt takes only in the form -option=value.
constexpr std::array<std::string_view, 3> kQtOptionsWithEquals{"qmljsdebugger", "style",
                                                               "stylesheet"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The name of a one- or two-dash option; empty for anything else.
std::string_view optionName(std::string_view argument) {
  if (argument.size() < 2 || argument.front() != '-') return {};
  argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
  return argument;
}

CommandLine usage(std::string problem) {
  CommandLine line;
  line.action = CommandLine::Action::Usage;
  line.problem = std::move(problem);
  return line;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    const bool hasNext = i + 1 < arguments.size();
    if (argument == "--help" || argument == "-h") {
      line.action = CommandLine::Action::Help;
      return line;
    }
    if (argument == "--version") {
      line.action = CommandLine::Action::Version;
      return line;
    }
    if (argument == "--config") {
      if (!hasNext) return usage("--config needs a file");
      line.configFile = std::string(arguments[++i]);
      continue;
    }
    if (argument.starts_with("--config=")) {
      line.configFile = std::string(argument.substr(9));
      continue;
    }
    const std::string_view name = optionName(argument);
    if (name.empty()) return usage("unexpected argument: " + std::string(argument));
    if (contains(kQtOptionsWithValue, name)) {
      if (!hasNext) return usage(std::string("-").append(name).append(" needs a value"));
      ++i;
      continue;
    }
    const std::string_view beforeEquals = name.substr(0, name.find('='));
    if (contains(kQtFlags, name) || (name.find('=') != std::string_view::npos &&
                                     contains(kQtOptionsWithEquals, beforeEquals))) {
      continue;
    }
    return usage("unknown option: " + std::string(argument));
  }
  return line;
}

std::string usageText(std::string_view programName) {
  const std::string name(programName);
  return "Usage: " + name + " [--config FILE] [Qt options]\n" + "       " + name +
         " --help | --version\n"
         "\n"
         "A small always-on stock ticker for the Taiwan market.\n"
         "\n"
         "  --config FILE  read the settings from FILE instead of looking for set.ini\n"
         "  --help         show this text and end\n"
         "  --version      show the version and end\n"
         "\n"
         "The settings come from the first of these, read again whenever it changes:\n"
         "  1. the file given with --config FILE, alone (unreadable: exit code 2)\n"
         "  2. set.ini beside the executable\n"
         "  3. $XDG_CONFIG_HOME/twticker/set.ini (default ~/.config/twticker/set.ini)\n"
         "  4. twticker/set.ini in each folder of $XDG_CONFIG_DIRS (default /etc/xdg)\n"
         "  5. the installation's own: PREFIX/etc/xdg/twticker/set.ini for a program in\n"
         "     PREFIX/bin, /etc/xdg/twticker/set.ini for one in /usr/bin\n"
         "Without any, every line polls an empty code. The settings window (\"Settings…\" in the\n"
         "tray menu) saves into the file in use when it is the user's (1 to 3), else into 3.\n"
         "See twticker-settings(5).\n"
         "\n"
         "Qt's own options, such as -platform NAME or -display HOST:N, are passed to Qt.\n";
}

std::string versionText(std::string_view version) {
  return "twticker " + std::string(version) + "\n";
}

}  // namespace twticker
