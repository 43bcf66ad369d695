// Big5 drawing text: code page 950 decoding per text, cut characters, and encoding for the field.
#include "platform/big5_qt.h"

#include <gtest/gtest.h>

#include <string>

namespace twticker {
namespace {

struct DecodeCase {
  const char* name;
  QByteArray bytes;
  QString text;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeBig5 : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeBig5, DrawsTheCodePage950Text) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(big5::decode(c.bytes), c.text) << c.name;
}

const QChar kMark(QChar::ReplacementCharacter);

INSTANTIATE_TEST_SUITE_P(
    Texts, DecodeBig5,
    ::testing::Values(
        DecodeCase{"ascii", "2330  595.0", QStringLiteral("2330  595.0")},
        DecodeCase{"empty", "", QString()},
        DecodeCase{"stock name", "\xA5\x78\xBF\x6E\xB9\x71", QStringLiteral(u"台積電")},
        DecodeCase{"rise", "\xBA\xA6:   45.67", QStringLiteral(u"漲:   45.67")},
        DecodeCase{"fall", "\xB6\x5E:   1.23", QStringLiteral(u"跌:   1.23")},
        DecodeCase{"flat", "\xB2\x4D\xBD\x4C", QStringLiteral(u"清盤")},
        DecodeCase{"query caption", "\xAC\x64\xB8\xDF", QStringLiteral(u"查詢")},
        DecodeCase{"change with triangle", "\xA1\xB5\x31\x35", QStringLiteral(u"△15")},
        // Where Microsoft's table differs from others: the ideographic space, the duplicate of
        // 十, the fullwidth macron, the euro sign, the box drawing character at 0xF9 0xF9.
        DecodeCase{"ideographic space", "\xA1\x40", QStringLiteral(u"\u3000")},
        DecodeCase{"duplicate ten", "\xA2\xCC", QStringLiteral(u"\u5341")},
        DecodeCase{"fullwidth macron", "\xA1\xC3", QStringLiteral(u"\uFFE3")},
        DecodeCase{"fullwidth tilde", "\xA1\xE3", QStringLiteral(u"\uFF5E")},
        DecodeCase{"euro", "\xA3\xE1", QStringLiteral(u"\u20AC")},
        DecodeCase{"box drawing", "\xF9\xF9", QStringLiteral(u"\u2550")},
        // A cut through the last character: its lead byte draws a mark, never vanishes.
        DecodeCase{"split last character", "\xA5\x78\xBF", QStringLiteral(u"台") + kMark},
        DecodeCase{"lone lead byte", "\xA5", QString(kMark)},
        DecodeCase{"split after ascii", "595.0  \xA1", QStringLiteral("595.0  ") + kMark},
        // A lead byte followed by a byte that cannot end a character: a mark, then that byte.
        DecodeCase{"invalid pair",
                   "\xA1\x30"
                   "5",
                   kMark + QStringLiteral("05")},
        DecodeCase{"unassigned pair", "\xA3\xFE", QString(kMark)},
        DecodeCase{"markup stays text", "<b>&amp;", QStringLiteral("<b>&amp;")}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        if (ch == ' ') ch = '_';
      }
      return name;
    });

TEST(DecodeBig5Alone, NothingCarriesOverIntoTheNextText) {
  // A text ending in half a character must not lend its lead byte to the next text drawn.
  ASSERT_EQ(big5::decode("\xA5\x78\xBF"), QStringLiteral(u"台") + kMark);
  EXPECT_EQ(big5::decode("\x6E"), QStringLiteral("n"));
  EXPECT_EQ(big5::decode("\x6E\xB9\x71"), QStringLiteral(u"n電"));
}

TEST(DecodeBig5Alone, KeepsNulAndControlBytes) {
  EXPECT_EQ(big5::decode(QByteArray("a\0b\r\n", 5)), QString::fromLatin1("a\0b\r\n", 5));
}

struct EncodeCase {
  const char* name;
  QString text;
  QByteArray bytes;
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class EncodeBig5 : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeBig5, GivesTheBytesTheServerKnows) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(big5::encode(c.text).toHex(' '), c.bytes.toHex(' ')) << c.name;
  EXPECT_EQ(big5::encodedLength(c.text), c.bytes.size()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EncodeBig5,
    ::testing::Values(EncodeCase{"digits", QStringLiteral("2330"), "2330"},
                      EncodeCase{"chinese", QStringLiteral(u"台積電"), "\xA5\x78\xBF\x6E\xB9\x71"},
                      EncodeCase{"mixed", QStringLiteral(u"台1"),
                                 "\xA5\x78"
                                 "1"},
                      EncodeCase{"outside the table", QStringLiteral(u"é"), "?"},
                      EncodeCase{"empty", QString(), ""}));

}  // namespace
}  // namespace twticker
