// The program's entry: the command line and set.ini first, then the ticker and the main loop.
#include <QApplication>
#include <QTranslator>
#include <iostream>
#include <string>
#include <vector>

#include "app/launch.h"
#include "app/startup.h"
#include "app/ticker.h"
#include "platform/end_signals.h"
#include "platform/handler_guard.h"

int main(int argc, char* argv[]) {
  const char* programName = argc > 0 ? argv[0] : "twticker";
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::string executable = twticker::runningExecutablePath(programName);
  const twticker::Launch launch =
      twticker::prepareLaunch(programName, arguments, executable,
                              twticker::systemConfigEnvironment(), std::cout, std::cerr);
  if (launch.exitCode) return *launch.exitCode;
  twticker::choosePlatform(arguments);

  QApplication app(argc, argv);
  // Before any window or menu is made: their texts are taken as they are built.
  QTranslator translator;
  twticker::installTranslation(translator, executable);
  // This run's handler guard, error reports and end request; it outlives everything it is handed
  // to below.
  twticker::HandlerGuard guard;
  twticker::prepareApplication(app, guard, executable);
  twticker::Ticker ticker(guard, twticker::tickerOptionsFor(launch.settingsPath, executable));
  twticker::showFirst(ticker.window());
  // SIGTERM, SIGINT and SIGHUP end the program as the Close button does, with exit code 0.
  const twticker::EndSignals endSignals(guard, [&ticker] { ticker.stopPollersAndClose(); });
  QApplication::exec();
  return 0;
}
