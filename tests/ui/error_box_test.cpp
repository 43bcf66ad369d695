// The error box: the report the handler guard shows once ui/error_box.h is installed into it.
#include "ui/error_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/handler_guard.h"
#include "platform/http_client.h"

namespace twticker {
namespace {

TEST(ErrorBox, IsAModalCriticalBoxThatKeepsEventsFlowing) {
  HandlerGuard guard;
  installErrorBox(guard);
  guard.setApplicationTitle("ticker");
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int ticksWhileOpen = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticksWhileOpen; });
  ticker.start(10);
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    QMessageBox* box = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* found = qobject_cast<QMessageBox*>(widget); found && found->isVisible())
        box = found;
    }
    if (box == nullptr || ticksWhileOpen < 3) return;
    EXPECT_TRUE(box->isModal());
    caption = box->windowTitle();
    text = box->text();
    icon = box->icon();
    box->button(QMessageBox::Ok)->click();
  });
  closer.start(20);
  guard.guarded([] { throw FetchError("Connection Failed"); });
  QCoreApplication::processEvents();  // the report opens from the event loop
  EXPECT_EQ(caption, QString("ticker"));
  EXPECT_EQ(text, QString("Connection Failed."));
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_GE(ticksWhileOpen, 3);
}

}  // namespace
}  // namespace twticker
