// The code entry field: at most 10 bytes in Big5, its text handed to the poller as raw bytes.
#include "ui/code_field.h"

#include <QValidator>
#include <algorithm>

#include "platform/big5_qt.h"

namespace twticker {

namespace {

// Keeps the field within its byte limit the way the platform's edit control does: what was just
// typed or pasted is cut back, from the caret leftwards, until the text fits; an eleventh byte
// typed is thus refused and a long paste keeps only what fits.
class Big5LengthValidator : public QValidator {
 public:
  Big5LengthValidator(int maxBytes, QObject* parent) : QValidator(parent), m_maxBytes(maxBytes) {}

  State validate(QString& input, int& pos) const override {
    while (big5::encodedLength(input) > m_maxBytes) {
      // The inserted text ends at the caret; an edit that leaves no inserted text to take back
      // cuts the end instead.
      int at = pos > 0 ? pos - 1 : static_cast<int>(input.size()) - 1;
      int count = 1;
      if (at > 0 && input.at(at).isLowSurrogate() && input.at(at - 1).isHighSurrogate()) {
        --at;
        count = 2;
      }
      input.remove(at, count);
      if (pos > at) pos = std::max(at, pos - count);
    }
    return Acceptable;
  }

 private:
  int m_maxBytes;
};

}  // namespace

CodeField::CodeField(QWidget* parent) : QLineEdit(parent) {
  setValidator(new Big5LengthValidator(kMaxBytes, this));
  connect(this, &QLineEdit::textChanged, this, &CodeField::textMayHaveChanged);
}

QByteArray CodeField::text() const { return big5::encode(QLineEdit::text()); }

void CodeField::setText(const QByteArray& text) { QLineEdit::setText(big5::decode(text)); }

int CodeField::selectionStartInBytes() const {
  const int start = hasSelectedText() ? selectionStart() : cursorPosition();
  return static_cast<int>(big5::encodedLength(QLineEdit::text().left(start)));
}

void CodeField::textMayHaveChanged(const QString& text) {
  // A refused keystroke puts the same text back: that is no change.
  if (text == m_lastText) return;
  m_lastText = text;
  emit changed();
}

}  // namespace twticker
