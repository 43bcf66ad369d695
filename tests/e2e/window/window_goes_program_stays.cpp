// A ticker window whose program runs on after the window is destroyed, for the end-to-end check
// that the tray icon goes with the window itself and not only with the process. Prints "window
// up" once the window is built; destroys it at the first line on stdin and prints "window
// destroyed"; ends when stdin closes.
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <memory>

#include "app/launch.h"
#include "app/startup.h"
#include "platform/session.h"
#include "ui/ticker_window.h"

namespace {

void say(const char* line) {
  std::puts(line);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  twticker::Session session;
  twticker::prepareApplication(app, session, twticker::runningExecutablePath(argv[0]));
  app.setQuitOnLastWindowClosed(false);
  twticker::TickerWindowOptions options;
  options.settingsPath = "/nonexistent/set.ini";
  auto window = std::make_unique<twticker::TickerWindow>(session, options);
  for (int n = 1; n <= twticker::kPollerCount; ++n) window->poller(n).timer.setInterval(0);
  window->show();
  say("window up");

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[64];
    if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
      input.setEnabled(false);
      QApplication::quit();
    } else if (window != nullptr) {
      window.reset();
      say("window destroyed");
    }
  });
  return QApplication::exec();
}
