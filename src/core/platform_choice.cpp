// The Qt platform the ticker asks for: XWayland on a Wayland desktop that offers it.
#include "core/platform_choice.h"

#include <algorithm>

namespace twticker {

namespace {

bool isSet(const EnvironmentLookup& variable, std::string_view name) {
  const std::optional<std::string> value = variable(name);
  return value && !value->empty();
}

}  // namespace

std::optional<std::string> preferredPlatform(const EnvironmentLookup& variable,
                                             std::span<const std::string_view> arguments) {
  if (!isSet(variable, "WAYLAND_DISPLAY") || !isSet(variable, "DISPLAY")) return std::nullopt;
  if (isSet(variable, "QT_QPA_PLATFORM")) return std::nullopt;
  const bool platformArgument =
      std::any_of(arguments.begin(), arguments.end(), [](std::string_view argument) {
        return argument == "-platform" || argument == "--platform";
      });
  if (platformArgument) return std::nullopt;
  return "xcb";
}

}  // namespace twticker
