// Codes longer than four characters: after the jump to the query button, typing goes on in the
// code field, and Enter there queries the whole code.
#include "ui/long_code_entry.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "platform/handler_guard.h"

namespace twticker {

namespace {

// One ASCII letter or digit, typed without Ctrl, Alt or Meta: stock codes are made of these,
// and a shortcut is not typing.
bool isCodeCharacter(const QKeyEvent& key) {
  const Qt::KeyboardModifiers allowed = Qt::ShiftModifier | Qt::KeypadModifier;
  if ((key.modifiers() & ~allowed) != 0) return false;
  const QString text = key.text();
  if (text.size() != 1) return false;
  const char16_t c = text.at(0).unicode();
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isEnter(const QKeyEvent& key) {
  return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

}  // namespace

LongCodeEntry::LongCodeEntry(HandlerGuard& guard, QPushButton& queryButton, QLineEdit& codeField,
                             std::function<void()> query)
    : QObject(&queryButton),
      m_guard(guard),
      m_queryButton(queryButton),
      m_codeField(codeField),
      m_query(std::move(query)) {
  m_queryButton.installEventFilter(this);
  m_codeField.installEventFilter(this);
}

void LongCodeEntry::jumpedToQuery() {
  m_justJumped = m_queryButton.hasFocus();
  m_typingGoesOn = false;
}

bool LongCodeEntry::eventFilter(QObject* watched, QEvent* event) {
  bool taken = false;
  m_guard.guarded([&] {
    if (watched == &m_queryButton) {
      if (event->type() == QEvent::FocusOut) m_justJumped = false;
      if (event->type() == QEvent::KeyPress) taken = typeBackIntoField(event);
    } else if (watched == &m_codeField) {
      if (event->type() == QEvent::FocusOut) m_typingGoesOn = false;
      if (event->type() == QEvent::KeyPress) taken = queryOnEnter(event);
    }
  });
  return taken || QObject::eventFilter(watched, event);
}

bool LongCodeEntry::typeBackIntoField(QEvent* event) {
  const auto& key = static_cast<const QKeyEvent&>(*event);
  if (!m_justJumped || !isCodeCharacter(key)) return false;
  // Appended at the end, the caret after it, the focus back in the field; the field's own byte
  // limit still holds.
  m_codeField.setFocus(Qt::OtherFocusReason);
  m_codeField.deselect();
  m_codeField.end(false);
  m_codeField.insert(key.text());
  m_typingGoesOn = true;
  return true;
}

bool LongCodeEntry::queryOnEnter(QEvent* event) {
  const auto& key = static_cast<const QKeyEvent&>(*event);
  if (!m_typingGoesOn || !isEnter(key)) return false;
  m_typingGoesOn = false;
  m_query();
  return true;
}

}  // namespace twticker
