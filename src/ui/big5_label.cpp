// A label of the window: raw Big5 bytes drawn as plain text on one line, opaque, top-left.
#include "ui/big5_label.h"

#include <QEvent>
#include <algorithm>

#include "platform/big5.h"

namespace twticker {

Big5Label::Big5Label(const QByteArray& text, const QRect& geometry, Sizing sizing, QWidget* parent)
    : QLabel(parent), m_sizing(sizing) {
  // Page bytes are shown as they are: "<b>" or "<img" are characters, not markup.
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setWordWrap(false);
  setIndent(0);
  setMargin(0);
  setContentsMargins(0, 0, 0, 0);
  // Opaque in the window's colour, so a later label covers an earlier one, background included.
  setBackgroundRole(QPalette::Window);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(geometry);
  setText(text);
}

void Big5Label::setText(const QByteArray& text) {
  m_bytes = text;
  QLabel::setText(decodeBig5(text));
  if (m_sizing == Sizing::FollowText) fitToText();
}

void Big5Label::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange && m_sizing == Sizing::FollowText) fitToText();
}

void Big5Label::fitToText() {
  // The widest line of the text; an empty label still measures one blank.
  const QString shown = QLabel::text();
  int width = 0;
  for (const QString& line : (shown.isEmpty() ? QStringLiteral(" ") : shown).split(u'\n')) {
    width = std::max(width, fontMetrics().horizontalAdvance(line));
  }
  resize(width, kLineHeight);
}

}  // namespace twticker
