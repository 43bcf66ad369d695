// Start at login: the XDG autostart entry in the user's configuration folder that starts
// twticker when the user logs in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/config_search.h"

namespace twticker {

// $XDG_CONFIG_HOME/autostart/twticker.desktop (by default ~/.config/autostart); none without a
// usable configuration folder.
std::optional<std::string> autostartEntryPath(const ConfigEnvironment& environment);

// The entry's text: an application entry whose Exec is `executablePath`, quoted as desktop
// entries require where the path holds anything but plain bytes, and whose TryExec is the same
// path, so that the desktop skips the entry once the program is gone.
std::string autostartEntryText(std::string_view executablePath);

// The Exec value that runs `executablePath` with no arguments.
std::string desktopExecValue(std::string_view executablePath);

// A desktop entry's string value: backslash, newline, tab and carriage return escaped.
std::string desktopStringValue(std::string_view text);

// Whether the entry starts the program at login: it is there and not switched off by
// "Hidden=true", as the XDG autostart rules read it.
bool autostartEnabled(const std::string& entryPath);

// Writes the entry (its folder made when missing; the file replaced whole, never half-written);
// throws std::runtime_error with the reason when it cannot.
void writeAutostartEntry(const std::string& entryPath, std::string_view text);

// Removes the entry; one that is not there is fine. Throws std::runtime_error when it cannot.
void removeAutostartEntry(const std::string& entryPath);

}  // namespace twticker
