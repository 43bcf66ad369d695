// Big5 text for drawing: decoding through Qt's ICU converters, encoding through the one Big5
// encoder; code page 950 either way, one stateless pass per text.
#include "platform/big5_qt.h"

#include <QStringDecoder>
#include <QStringView>

#include "big5/big5.h"

namespace twticker::big5 {

namespace {

// Qt built with ICU knows "Big5" as Microsoft's code page 950 table (0xA1 0xC3 is U+FFE3, 0xA3
// 0xE1 the euro sign), the table big5/big5.h encodes with; its "CP950" is IBM's table, which
// differs, so it is not used.
constexpr const char* kCodePage950 = "Big5";

// A newline can never be the second byte of a two-byte character: after a lone lead byte at the
// end it turns that byte into an invalid pair, which the converter draws as U+FFFD instead of
// silently keeping it for a next call; otherwise it decodes to itself.
constexpr char kTerminator = '\n';

// Without a Big5 converter every byte outside ASCII draws as a replacement mark.
QString decodeWithoutConverter(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    text.append(code < 0x80 ? QChar(code) : QChar(QChar::ReplacementCharacter));
  }
  return text;
}

}  // namespace

QString decode(const QByteArray& bytes) {
  QStringDecoder decoder(kCodePage950, QStringDecoder::Flag::Stateless);
  if (!decoder.isValid()) return decodeWithoutConverter(bytes);
  QString text = decoder.decode(bytes + kTerminator);
  if (text.endsWith(QChar(kTerminator))) text.chop(1);
  return text;
}

QByteArray encode(const QString& text) {
  const QStringView view(text);
  return QByteArray::fromStdString(
      encode(std::u16string_view(view.utf16(), static_cast<std::size_t>(view.size()))));
}

qsizetype encodedLength(const QString& text) { return encode(text).size(); }

}  // namespace twticker::big5
