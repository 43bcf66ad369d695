// A push button of the window: pressed by a click, by Space, and by Enter while it has the focus.
#include "ui/push_button.h"

#include <QKeyEvent>

namespace twticker {

PushButton::PushButton(const QString& caption, const QRect& geometry, QWidget* parent)
    : QPushButton(caption, parent) {
  // No default button: Enter or Esc in the code entry field presses nothing.
  setAutoDefault(false);
  setDefault(false);
  setFocusPolicy(Qt::StrongFocus);
  setGeometry(geometry);
}

void PushButton::keyPressEvent(QKeyEvent* event) {
  // Qt presses a focused button on Enter only when it could be a dialog's default; ours is pressed
  // by Enter whenever it has the focus.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (!event->isAutoRepeat()) click();
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace twticker
