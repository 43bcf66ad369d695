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

// The Taiwan market's colours: red for a rise, green for a fall.
const QColor Big5Label::kRiseColour{0xD0, 0x00, 0x00};
const QColor Big5Label::kFallColour{0x00, 0x80, 0x00};

void Big5Label::setText(const QByteArray& text) {
  m_bytes = text;
  QLabel::setText(decodeBig5(text));
  if (m_sizing == Sizing::FollowText) fitToText();
  if (m_tone != ChangeTone::Plain) {
    m_tone = ChangeTone::Plain;
    applyTone();
  }
}

void Big5Label::setTone(ChangeTone tone) {
  m_tone = tone;
  applyTone();
}

void Big5Label::showColours(bool shown) {
  m_coloursShown = shown;
  applyTone();
}

void Big5Label::applyTone() {
  if (!m_coloursShown) return;
  QColor colour = Qt::black;
  if (m_tone == ChangeTone::Rise) colour = kRiseColour;
  if (m_tone == ChangeTone::Fall) colour = kFallColour;
  QPalette shades = palette();
  shades.setColor(QPalette::WindowText, colour);
  setPalette(shades);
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
