// A label of the window: raw Big5 bytes drawn as plain text on one line, opaque, top-left.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QLabel>
#include <QRect>

#include "quotes/text_element.h"

namespace twticker {

class Big5Label : public QLabel, public TextElement {
  Q_OBJECT
 public:
  enum class Sizing { Fixed, FollowText };

  // Fixed labels keep `geometry`; a label that follows its text keeps only its top-left corner:
  // its width is that of its text (one blank when empty) and its height one line.
  Big5Label(const QByteArray& text, const QRect& geometry, Sizing sizing, QWidget* parent);

  QByteArray text() const override { return m_bytes; }
  // Every new text is drawn black again until its tone is given.
  void setText(const QByteArray& text) override;
  void setTone(ChangeTone tone) override;

  // With colours shown, a rising line is drawn red, a falling one green, any other black;
  // without, the tone is ignored and the text keeps the window's colour.
  void showColours(bool shown);

  static const QColor kRiseColour;
  static const QColor kFallColour;

  static constexpr int kLineHeight = 13;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void fitToText();
  void applyTone();

  QByteArray m_bytes;
  Sizing m_sizing;
  ChangeTone m_tone = ChangeTone::Plain;
  bool m_coloursShown = false;
};

}  // namespace twticker
