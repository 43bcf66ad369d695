// Big5 text for drawing: raw bytes from the quote server to Qt text and back (code page 950), the
// Qt side of big5/big5.h, whose encoder (the one of the quote site and the relay too) it uses.
#pragma once

#include <QByteArray>
#include <QString>

namespace twticker::big5 {

// Decodes `bytes` as the Windows code page 950 table does. Each text is decoded on its own: a
// two-byte character cut in half (a lone lead byte at the end, or a lead byte followed by a byte
// that cannot follow it) draws U+FFFD, and nothing carries over into the next text.
QString decode(const QByteArray& bytes);

// Encodes `text` in code page 950 under the rule of big5/big5.h: a character the table lacks
// becomes "?", and so does a lone surrogate.
QByteArray encode(const QString& text);

// How many bytes `text` takes in code page 950.
qsizetype encodedLength(const QString& text);

}  // namespace twticker::big5
