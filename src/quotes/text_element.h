// What the pollers see of the window: an element whose text they read or write, as raw bytes.
#pragma once

#include <QByteArray>

namespace twticker {

class TextElement {
 public:
  virtual ~TextElement() = default;
  virtual QByteArray text() const = 0;
  virtual void setText(const QByteArray& text) = 0;
};

}  // namespace twticker
