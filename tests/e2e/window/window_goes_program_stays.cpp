// A ticker whose program runs on after the ticker and its window are destroyed, for the
// end-to-end check that the tray icon goes with them and not only with the process. Prints
// "window up" once the window is built; destroys the ticker at the first line on stdin and prints
// "window destroyed"; ends when stdin closes.
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <memory>

#include "app/launch.h"
#include "app/startup.h"
#include "app/ticker.h"
#include "platform/handler_guard.h"

namespace {

void say(const char* line) {
  std::puts(line);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  twticker::HandlerGuard guard;
  twticker::prepareApplication(app, guard, twticker::runningExecutablePath(argv[0]));
  app.setQuitOnLastWindowClosed(false);
  twticker::TickerOptions options;
  options.settingsPath = "/nonexistent/set.ini";
  auto ticker = std::make_unique<twticker::Ticker>(guard, options);
  for (int n = 1; n <= twticker::kPollerCount; ++n) ticker->poller(n).timer.setInterval(0);
  ticker->window().show();
  say("window up");

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[64];
    if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
      input.setEnabled(false);
      QApplication::quit();
    } else if (ticker != nullptr) {
      ticker.reset();
      say("window destroyed");
    }
  });
  return QApplication::exec();
}
