// Codes longer than four characters: after the jump to the query button, typing goes on in the
// code field, and Enter there queries the whole code.
#pragma once

#include <QObject>
#include <functional>

class QLineEdit;
class QPushButton;

namespace twticker {

class HandlerGuard;

class LongCodeEntry : public QObject {
  Q_OBJECT
 public:
  // Watches `queryButton` and `codeField`, guarded by `guard`; `query` presses the query
  // button.
  LongCodeEntry(HandlerGuard& guard, QPushButton& queryButton, QLineEdit& codeField,
                std::function<void()> query);

  // The focus has just jumped to the query button after a four-byte code.
  void jumpedToQuery();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool typeBackIntoField(QEvent* event);
  bool queryOnEnter(QEvent* event);

  HandlerGuard& m_guard;
  QPushButton& m_queryButton;
  QLineEdit& m_codeField;
  std::function<void()> m_query;
  bool m_justJumped = false;    // the query button has the focus since the jump
  bool m_typingGoesOn = false;  // a character came back into the field since the jump
};

}  // namespace twticker
