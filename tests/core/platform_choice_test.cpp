// The Qt platform asked for: XWayland only when both displays are there and nothing says
// otherwise.
#include "core/platform_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace twticker {
namespace {

struct PlatformCase {
  const char* label;
  std::map<std::string, std::string> variables;
  std::vector<std::string_view> arguments;
  std::optional<std::string> expected;
  friend void PrintTo(const PlatformCase& c, std::ostream* os) { *os << c.label; }
};

class PlatformChoiceTest : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(PlatformChoiceTest, Chooses) {
  const PlatformCase& c = GetParam();
  const EnvironmentLookup variable = [&c](std::string_view name) -> std::optional<std::string> {
    const auto found = c.variables.find(std::string(name));
    if (found == c.variables.end()) return std::nullopt;
    return found->second;
  };
  EXPECT_EQ(preferredPlatform(variable, c.arguments), c.expected);
}

const std::map<std::string, std::string> kBoth{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}};

INSTANTIATE_TEST_SUITE_P(
    Environments, PlatformChoiceTest,
    ::testing::Values(
        PlatformCase{"WaylandWithXWayland", kBoth, {}, "xcb"},
        PlatformCase{"WaylandWithXWaylandAndOurOptions", kBoth, {"--config", "a.ini"}, "xcb"},
        PlatformCase{"WaylandOnly", {{"WAYLAND_DISPLAY", "wayland-0"}}, {}, std::nullopt},
        PlatformCase{"X11Only", {{"DISPLAY", ":0"}}, {}, std::nullopt},
        PlatformCase{"NoDisplay", {}, {}, std::nullopt},
        PlatformCase{"EmptyDisplayIsNoDisplay",
                     {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}},
                     {},
                     std::nullopt},
        PlatformCase{"QtQpaPlatformSaysOtherwise",
                     {{"WAYLAND_DISPLAY", "w"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
                     {},
                     std::nullopt},
        PlatformCase{"EmptyQtQpaPlatformSaysNothing",
                     {{"WAYLAND_DISPLAY", "w"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}},
                     {},
                     "xcb"},
        PlatformCase{"PlatformArgument", kBoth, {"-platform", "wayland"}, std::nullopt},
        PlatformCase{
            "PlatformArgumentWithTwoDashes", kBoth, {"--platform", "wayland"}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace twticker
