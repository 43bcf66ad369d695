// The program's entry: start-up, the window, the main loop; the exit code is 0 in every case.
#include <QApplication>

#include "app/startup.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QString executable = twticker::executablePath();
  twticker::prepareApplication(app, executable);
  twticker::TickerWindow window(twticker::windowOptionsFor(executable));
  twticker::showFirst(window);
  QApplication::exec();
  return 0;
}
