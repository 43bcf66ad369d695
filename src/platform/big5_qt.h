// Big5 text for drawing: raw bytes from the quote server to Qt text and back (code page 950).
// Encoding goes through big5/big5.h, the one encoder of the quote site and the relay too.
#pragma once

#include <QByteArray>
#include <QString>

namespace twticker {

// Decodes `bytes` as the Windows code page 950 table does. Each text is decoded on its own: a
// two-byte character cut in half (a lone lead byte at the end, or a lead byte followed by a byte
// that cannot follow it) draws U+FFFD, and nothing carries over into the next text.
QString decodeBig5(const QByteArray& bytes);

// Encodes `text` in code page 950 under the rule of big5/big5.h: a character the table lacks
// becomes "?", and so does a lone surrogate.
QByteArray encodeBig5(const QString& text);

// How many bytes `text` takes in code page 950.
qsizetype big5Length(const QString& text);

}  // namespace twticker
