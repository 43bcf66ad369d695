// A pull reader of JSON text in one pass: each call reads one token, so the caller counts and
// refuses as it goes, and nothing is built that the caller does not keep.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace twticker::relay {

class JsonReader {
 public:
  enum class Token {
    BeginObject,
    EndObject,
    BeginArray,
    EndArray,
    Key,      // an object's key; text() holds it decoded
    String,   // text() holds it decoded
    Number,   // text() holds it as written
    Literal,  // true, false or null; text() holds it
    End,      // the whole text was one value
    Error,    // error() says why; every later call gives Error again
  };

  // Strings longer than `maxStringBytes` (decoded) and nesting deeper than `maxDepth` are errors.
  JsonReader(std::string_view text, std::size_t maxDepth, std::size_t maxStringBytes);

  Token next();
  // Skips the value that begins with `first` (the token just read), nested values and all;
  // false when the text ends in an error meanwhile.
  bool skipValue(Token first);

  const std::string& text() const { return m_text; }
  // Whether the last string or key was valid UTF-8 (an invalid one is still read, with its
  // bytes as they came, so that the caller can drop what holds it and read on).
  bool textIsUtf8() const { return m_textIsUtf8; }
  std::size_t depth() const { return m_stack.size(); }
  const std::string& error() const { return m_error; }

 private:
  enum class Expect { Value, KeyOrEnd, Key, Colon, CommaOrEnd, ValueOrEnd, Nothing };
  Token fail(std::string why);
  Token value(char c);
  Token string(bool isKey);
  Token number();
  Token literal();
  Token close(char c);
  void afterValue();
  bool readEscape(std::size_t& at);
  void skipBlanks();

  std::string_view m_in;
  std::size_t m_at = 0;
  std::size_t m_maxDepth;
  std::size_t m_maxStringBytes;
  std::vector<char> m_stack;  // '{' or '[' per open container
  Expect m_expect = Expect::Value;
  std::string m_text;
  bool m_textIsUtf8 = true;
  std::string m_error;
};

// Whether `text` is valid UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool isUtf8(std::string_view text);

}  // namespace twticker::relay
