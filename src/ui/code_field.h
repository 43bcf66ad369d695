// The code entry field: at most 10 bytes in Big5, its text handed to the poller as raw bytes.
#pragma once

#include <QByteArray>
#include <QLineEdit>
#include <QString>

#include "quotes/text_element.h"

namespace twticker {

class CodeField : public QLineEdit, public TextElement {
  Q_OBJECT
 public:
  static constexpr int kMaxBytes = 10;

  explicit CodeField(QWidget* parent);

  // The field's text in Big5, as the query slot polls it.
  QByteArray text() const override;
  void setText(const QByteArray& text) override;

  // Start of the selection, or the caret when nothing is selected, counted in bytes from 0.
  int selectionStartInBytes() const;

 signals:
  // After every change of the text, by typing, deleting, pasting or cutting.
  void changed();

 private:
  void textMayHaveChanged(const QString& text);

  QString m_lastText;
};

}  // namespace twticker
