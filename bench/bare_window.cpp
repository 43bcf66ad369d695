// The yardstick of the ticker's resident size: a bare Qt window of the ticker's size, shown,
// running its event loop until a signal ends it. With --text it shows one quote line in a label,
// so that the fonts and text shaping the ticker needs for Chinese text are loaded as well.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(442, 62);
  if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
    auto* line = new QLabel(QStringLiteral(u"台積電  595.0  △15.00"), &window);
    line->setGeometry(0, 1, 153, 17);
  }
  window.show();
  return QApplication::exec();
}
