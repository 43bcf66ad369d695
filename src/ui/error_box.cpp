// The modal error box of every report.
#include "ui/error_box.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

#include "platform/handler_guard.h"

namespace twticker {

void showErrorBox(const QString& caption, const std::string& message) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    // No widgets to draw a box with: the text goes to the standard error stream instead.
    printErrorReport(caption, message);
    return;
  }
  const QString text = QString::fromLocal8Bit(message.data(), qsizetype(message.size()));
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
  // exec() keeps dispatching events, timer ticks included, while the box is open.
  box.exec();
}

void installErrorBox(HandlerGuard& guard) { guard.setErrorReporter(&showErrorBox); }

}  // namespace twticker
