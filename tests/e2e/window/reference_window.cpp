// A second TickerWindow for the end-to-end checks, its pollers stopped and its six quote labels set
// to the lines the fixture pages must yield, so the real window's labels can be compared with it
// pixel by pixel on the same display.
#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "ui/big5_label.h"
#include "ui/ticker_window.h"

namespace {

// The quote line a fixture page yields, as tests/data/quote_CODE.expected.json states it.
QByteArray expectedLine(const QString& dataDir, const QString& code) {
  QFile file(dataDir + QStringLiteral("/quote_") + code + QStringLiteral(".expected.json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QJsonObject expected = QJsonDocument::fromJson(file.readAll()).object();
  return QByteArray::fromHex(
      expected.value(QStringLiteral("quote_line_hex")).toString().toLatin1());
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() != 10) {
    std::fputs("usage: e2e_reference_window DATA_DIR X Y CODE1 .. CODE6\n", stderr);
    return 2;
  }
  twticker::TickerWindowOptions options;
  options.settingsPath = "/nonexistent/set.ini";
  twticker::TickerWindow window(options);
  for (int n = 1; n <= twticker::kPollerCount; ++n) window.poller(n).timer.setInterval(0);
  for (int slot = 1; slot <= 6; ++slot) {
    window.quoteLine(slot)->setText(expectedLine(args[1], args[3 + slot]));
  }
  window.caption.setText("reference");
  window.move(args[2].toInt(), args[3].toInt());
  window.show();
  return QApplication::exec();
}
