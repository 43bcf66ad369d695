// Big5 text for drawing: decoding through the table and encoding through the encoder of
// big5/big5.h; code page 950 either way, one stateless pass per text.
#include "platform/big5_qt.h"

#include <QStringView>

#include "big5/big5.h"

namespace twticker::big5 {

QString decode(const QByteArray& bytes) {
  // The table of big5/big5.h, not Qt's converter: the same code page 950 text, without ICU's
  // converter and its data in memory for as long as the ticker runs.
  const std::u16string text =
      big5::decode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray encode(const QString& text) {
  const QStringView view(text);
  return QByteArray::fromStdString(
      encode(std::u16string_view(view.utf16(), static_cast<std::size_t>(view.size()))));
}

qsizetype encodedLength(const QString& text) { return encode(text).size(); }

}  // namespace twticker::big5
