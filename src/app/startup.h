// Start-up of the program: application title and icon, the ticker's options, the window's first
// showing.
#pragma once

#include <string>

#include "app/ticker.h"

class QApplication;
class QTranslator;

namespace twticker {

class HandlerGuard;

// The application title from the executable's name, as the application's name and the caption of
// every error box of `guard`, whose reports the modal error box shows from now on; the icon
// MAINICON; closing the window leaves the ending to the window itself.
void prepareApplication(QApplication& app, HandlerGuard& guard, const std::string& executable);

// The ticker's own texts in the user's language: the one catalogue the system's locale asks for,
// found beside `executable` or in its installation, loaded into `translator` and installed.
// Without one, the texts stay in English.
void installTranslation(QTranslator& translator, const std::string& executable);

// The ticker's options with the set.ini that the launch found (empty: none found), the user's
// autostart entry for the tray menu's "Start at login", which starts `executable`, and the
// settings kept current while it runs.
TickerOptions tickerOptionsFor(const std::string& settingsPath, const std::string& executable);

// Shows the window and, once it is on screen, activates it: with no window manager to do so, the
// first focus would otherwise never land.
void showFirst(TickerWindow& window);

}  // namespace twticker
