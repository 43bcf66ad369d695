// The window's caption element: raw bytes kept, Big5 drawn in the title bar.
#include "ui/hidden_elements.h"

#include <QWidget>

#include "platform/big5_qt.h"

namespace twticker {

CaptionText::CaptionText(QWidget& window, const QByteArray& text) : m_window(window) {
  setText(text);
}

void CaptionText::setText(const QByteArray& text) {
  m_text = text;
  m_window.setWindowTitle(big5::decode(text));
}

}  // namespace twticker
