// The command line: our three options, Qt's options let through, and every usage error.
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace twticker {
namespace {

using Action = CommandLine::Action;

struct LineCase {
  const char* label;
  std::vector<std::string_view> arguments;
  Action action;
  std::optional<std::string> configFile;
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }
};

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, Parses) {
  const LineCase& c = GetParam();
  const CommandLine line = parseCommandLine(c.arguments);
  EXPECT_EQ(line.action, c.action);
  EXPECT_EQ(line.configFile, c.configFile);
  // A usage error always says what was wrong; anything else says nothing.
  EXPECT_EQ(line.problem.empty(), c.action != Action::Usage) << line.problem;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        LineCase{"Nothing", {}, Action::Run, {}}, LineCase{"Help", {"--help"}, Action::Help, {}},
        LineCase{"ShortHelp", {"-h"}, Action::Help, {}},
        LineCase{
            "HelpAfterAnUnknownOptionIsStillAnError", {"--colour", "--help"}, Action::Usage, {}},
        LineCase{"Version", {"--version"}, Action::Version, {}},
        LineCase{"Config", {"--config", "/x/set.ini"}, Action::Run, "/x/set.ini"},
        LineCase{"ConfigWithEquals", {"--config=/x/a b.ini"}, Action::Run, "/x/a b.ini"},
        LineCase{"ConfigValueThatLooksLikeAnOption", {"--config", "--help"}, Action::Run, "--help"},
        LineCase{"ConfigMissingItsValue", {"--config"}, Action::Usage, {}},
        LineCase{"UnknownLongOption", {"--frobnicate"}, Action::Usage, {}},
        LineCase{"UnknownShortOption", {"-x"}, Action::Usage, {}},
        LineCase{"StrayArgument", {"set.ini"}, Action::Usage, {}},
        LineCase{"LoneDash", {"-"}, Action::Usage, {}},
        LineCase{"QtPlatformWithConfig",
                 {"-platform", "offscreen", "--config", "c.ini"},
                 Action::Run,
                 "c.ini"},
        LineCase{
            "QtOptionsWithTwoDashes", {"--platform", "xcb", "--display", ":1"}, Action::Run, {}},
        LineCase{"QtFlagsAndEqualsForms",
                 {"-reverse", "-style=fusion", "-qmljsdebugger=port:1234"},
                 Action::Run,
                 {}},
        LineCase{"QtOptionMissingItsValue", {"-display"}, Action::Usage, {}},
        LineCase{"QtValueIsNotReadAsAnOption", {"-title", "--version"}, Action::Run, {}}),
    [](const auto& info) { return std::string(info.param.label); });

struct QtValueCase {
  std::string_view option;
  std::string_view value;
  friend void PrintTo(const QtValueCase& c, std::ostream* os) { *os << c.option; }
};

class QtOptionWithValueTest : public ::testing::TestWithParam<QtValueCase> {};

// Qt reads the next argument as the option's value, so it is no argument of ours; without one the
// option is a usage error rather than an option Qt would misread.
TEST_P(QtOptionWithValueTest, TakesTheNextArgumentAndNeedsIt) {
  const QtValueCase& c = GetParam();
  const std::string_view withValue[] = {c.option, c.value};
  const CommandLine line = parseCommandLine(withValue);
  EXPECT_EQ(line.action, Action::Run) << line.problem;
  const std::string_view alone[] = {c.option};
  EXPECT_EQ(parseCommandLine(alone).action, Action::Usage);
}

// Every option that QGuiApplication, QApplication and the X11 platform read with a value.
INSTANTIATE_TEST_SUITE_P(
    Qt, QtOptionWithValueTest,
    ::testing::Values(QtValueCase{"-platform", "offscreen"},
                      QtValueCase{"-platformpluginpath", "/usr/lib/qt6/plugins"},
                      QtValueCase{"-platformtheme", "gtk3"}, QtValueCase{"-plugin", "evdevtouch"},
                      QtValueCase{"-qwindowgeometry", "200x100+0+0"},
                      QtValueCase{"-geometry", "200x100"}, QtValueCase{"-qwindowtitle", "Ticker"},
                      QtValueCase{"-title", "Ticker"}, QtValueCase{"-qwindowicon", "tick.png"},
                      QtValueCase{"-icon", "tick.png"}, QtValueCase{"-session", "1234_5678"},
                      QtValueCase{"-display", ":1"}, QtValueCase{"-name", "ticker"},
                      QtValueCase{"-visual", "0x21"}, QtValueCase{"-style", "fusion"},
                      QtValueCase{"-stylesheet", "ticker.qss"}),
    [](const auto& info) { return std::string(info.param.option.substr(1)); });

TEST(CommandLineTextTest, UsageAndVersion) {
  const std::string usage = usageText("twticker");
  EXPECT_TRUE(usage.starts_with("Usage: twticker [--config FILE]")) << usage;
  for (const char* part : {"--help", "--version", "$XDG_CONFIG_HOME", "$XDG_CONFIG_DIRS"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(usage.back(), '\n');
  // The five places set.ini is looked for, in the order the search tries them.
  std::size_t previous = 0;
  for (const char* place :
       {"1. the file given with --config FILE", "2. set.ini beside the executable",
        "3. $XDG_CONFIG_HOME/twticker/set.ini",
        "4. twticker/set.ini in each folder of $XDG_CONFIG_DIRS",
        "5. the installation's own: PREFIX/etc/xdg/twticker/set.ini",
        "/etc/xdg/twticker/set.ini for one in /usr/bin"}) {
    const std::size_t at = usage.find(place);
    ASSERT_NE(at, std::string::npos) << place;
    EXPECT_GT(at, previous) << place;
    previous = at;
  }
  EXPECT_EQ(versionText("1.2.3"), "twticker 1.2.3\n");
}

}  // namespace
}  // namespace twticker
