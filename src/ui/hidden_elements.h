// The window's hidden elements: byte holders that are never shown, never focused, take no room.
#pragma once

#include <QByteArray>
#include <utility>

#include "quotes/text_element.h"

class QWidget;

namespace twticker {

// A hidden label or edit field: only its text, as raw bytes, which nothing draws.
class HiddenText : public TextElement {
 public:
  explicit HiddenText(QByteArray text = {}) : m_text(std::move(text)) {}
  QByteArray text() const override { return m_text; }
  void setText(const QByteArray& text) override { m_text = text; }

 private:
  QByteArray m_text;
};

// The hidden status bar: its simple text, which nothing draws.
class StatusBar {
 public:
  const QByteArray& simpleText() const { return m_simpleText; }
  void setSimpleText(const QByteArray& text) { m_simpleText = text; }

 private:
  QByteArray m_simpleText;
};

// The window's caption as raw bytes; setting it draws the Big5 text in the title bar.
class CaptionText : public TextElement {
 public:
  CaptionText(QWidget& window, const QByteArray& text);
  QByteArray text() const override { return m_text; }
  void setText(const QByteArray& text) override;

 private:
  QWidget& m_window;
  QByteArray m_text;
};

}  // namespace twticker
