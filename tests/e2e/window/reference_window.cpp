// A second ticker window for the end-to-end checks, with no pollers behind it and its six quote
// labels set to the lines the fixture pages must yield, so the real window's labels can be
// compared with it pixel by pixel on the same display.
#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "core/change_tone.h"
#include "platform/handler_guard.h"
#include "ui/error_box.h"
#include "ui/quote_line.h"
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
  const bool colours = args.size() == 11 && args[10] == QStringLiteral("--colours");
  if (args.size() != 10 && !colours) {
    std::fputs("usage: e2e_reference_window DATA_DIR X Y CODE1 .. CODE6 [--colours]\n", stderr);
    return 2;
  }
  twticker::HandlerGuard guard;
  twticker::installErrorBox(guard);
  twticker::TickerWindow window(guard);
  // With --colours the lines are drawn as a set.ini with [Display] Colors=1 has them drawn.
  window.showColours(colours);
  for (int slot = 1; slot <= 6; ++slot) {
    const QByteArray line = expectedLine(args[1], args[3 + slot]);
    window.quoteLine(slot)->setText(line);
    // The change piece is the line's last seven bytes.
    const QByteArray change = line.right(7);
    window.quoteLine(slot)->setTone(
        twticker::changeTone({change.constData(), static_cast<std::size_t>(change.size())}));
  }
  window.caption().setText("reference");
  window.move(args[2].toInt(), args[3].toInt());
  window.show();
  return QApplication::exec();
}
