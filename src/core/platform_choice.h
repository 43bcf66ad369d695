// The Qt platform the ticker asks for: XWayland on a Wayland desktop that offers it.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace twticker {

using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// "xcb" when both WAYLAND_DISPLAY and DISPLAY are set and neither QT_QPA_PLATFORM nor a
// -platform argument names a platform; none otherwise, leaving the choice to Qt. A Wayland
// client cannot place its own window, and the strip has a fixed place on the screen.
std::optional<std::string> preferredPlatform(const EnvironmentLookup& variable,
                                             std::span<const std::string_view> arguments);

}  // namespace twticker
