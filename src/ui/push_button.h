// A push button of the window: pressed by a click, by Space, and by Enter while it has the focus.
#pragma once

#include <QPushButton>

namespace twticker {

class PushButton : public QPushButton {
  Q_OBJECT
 public:
  PushButton(const QString& caption, const QRect& geometry, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace twticker
