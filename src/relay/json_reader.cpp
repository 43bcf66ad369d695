// A pull reader of JSON text in one pass, every step bounded.
#include "relay/json_reader.h"

#include <cstdint>

#include "core/byte_text.h"

namespace twticker::relay {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A code point as UTF-8; a surrogate comes out in the three-byte form that isUtf8() refuses, so
// an unpaired one marks its string as no UTF-8.
void appendCodePoint(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

bool isUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t cp = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      cp = b & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

JsonReader::JsonReader(std::string_view text, std::size_t maxDepth, std::size_t maxStringBytes)
    : m_in(text), m_maxDepth(maxDepth), m_maxStringBytes(maxStringBytes) {}

JsonReader::Token JsonReader::fail(std::string why) {
  if (m_error.empty()) m_error = std::move(why);
  m_expect = Expect::Nothing;
  return Token::Error;
}

void JsonReader::skipBlanks() {
  while (m_at < m_in.size()) {
    const char c = m_in[m_at];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    ++m_at;
  }
}

JsonReader::Token JsonReader::next() {
  for (;;) {
    if (!m_error.empty()) return Token::Error;
    skipBlanks();
    if (m_at >= m_in.size()) {
      return m_expect == Expect::Nothing ? Token::End : fail("the text ends inside a value");
    }
    const char c = m_in[m_at];
    switch (m_expect) {
      case Expect::Nothing:
        return fail("text after the value");
      case Expect::KeyOrEnd:
        if (c == '}') return close(c);
        [[fallthrough]];
      case Expect::Key:
        if (c != '"') return fail("a key expected");
        return string(true);
      case Expect::Colon:
        if (c != ':') return fail("':' expected");
        ++m_at;
        m_expect = Expect::Value;
        continue;
      case Expect::CommaOrEnd:
        if (c == '}' || c == ']') return close(c);
        if (c != ',') return fail("',' expected");
        ++m_at;
        m_expect = m_stack.back() == '{' ? Expect::Key : Expect::Value;
        continue;
      case Expect::ValueOrEnd:
        if (c == ']') return close(c);
        return value(c);
      case Expect::Value:
        return value(c);
    }
  }
}

JsonReader::Token JsonReader::value(char c) {
  if (c == '{' || c == '[') {
    if (m_stack.size() >= m_maxDepth) return fail("nested too deep");
    ++m_at;
    m_stack.push_back(c);
    m_expect = c == '{' ? Expect::KeyOrEnd : Expect::ValueOrEnd;
    return c == '{' ? Token::BeginObject : Token::BeginArray;
  }
  if (c == '"') return string(false);
  if (c == '-' || isDigit(c)) return number();
  if (c == 't' || c == 'f' || c == 'n') return literal();
  return fail("a value expected");
}

JsonReader::Token JsonReader::close(char c) {
  const char open = c == '}' ? '{' : '[';
  if (m_stack.empty() || m_stack.back() != open) return fail("a bracket that closes nothing");
  ++m_at;
  m_stack.pop_back();
  afterValue();
  return c == '}' ? Token::EndObject : Token::EndArray;
}

void JsonReader::afterValue() { m_expect = m_stack.empty() ? Expect::Nothing : Expect::CommaOrEnd; }

JsonReader::Token JsonReader::string(bool isKey) {
  ++m_at;  // the opening quote
  m_text.clear();
  for (;;) {
    // Plain bytes are copied a run at a time.
    std::size_t run = m_at;
    while (run < m_in.size() && m_in[run] != '"' && m_in[run] != '\\' &&
           static_cast<unsigned char>(m_in[run]) >= 0x20) {
      ++run;
    }
    if (m_text.size() + (run - m_at) > m_maxStringBytes) return fail("a string too long");
    m_text.append(m_in.substr(m_at, run - m_at));
    m_at = run;
    if (m_at >= m_in.size()) return fail("the text ends inside a string");
    const char c = m_in[m_at];
    if (c == '"') break;
    if (c != '\\') return fail("a control character in a string");
    if (!readEscape(m_at)) return fail("a bad escape in a string");
    if (m_text.size() > m_maxStringBytes) return fail("a string too long");
  }
  ++m_at;  // the closing quote
  m_textIsUtf8 = isUtf8(m_text);
  if (isKey) {
    m_expect = Expect::Colon;
    return Token::Key;
  }
  afterValue();
  return Token::String;
}

bool JsonReader::readEscape(std::size_t& at) {
  if (at + 1 >= m_in.size()) return false;
  const char e = m_in[at + 1];
  at += 2;
  switch (e) {
    case '"':
    case '\\':
    case '/':
      m_text += e;
      return true;
    case 'b':
      m_text += '\b';
      return true;
    case 'f':
      m_text += '\f';
      return true;
    case 'n':
      m_text += '\n';
      return true;
    case 'r':
      m_text += '\r';
      return true;
    case 't':
      m_text += '\t';
      return true;
    case 'u':
      break;
    default:
      return false;
  }
  auto hex4 = [&](std::size_t from, std::uint32_t& out) {
    if (from + 4 > m_in.size()) return false;
    out = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const int v = hexDigitValue(m_in[from + k]);
      if (v < 0) return false;
      out = out * 16 + static_cast<std::uint32_t>(v);
    }
    return true;
  };
  std::uint32_t cp = 0;
  if (!hex4(at, cp)) return false;
  at += 4;
  std::uint32_t low = 0;
  const bool pair = cp >= 0xD800 && cp <= 0xDBFF && at + 1 < m_in.size() && m_in[at] == '\\' &&
                    m_in[at + 1] == 'u' && hex4(at + 2, low) && low >= 0xDC00 && low <= 0xDFFF;
  if (pair) {
    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    at += 6;
  }
  appendCodePoint(m_text, cp);
  return true;
}

JsonReader::Token JsonReader::number() {
  const std::size_t start = m_at;
  auto digits = [&] {
    const std::size_t from = m_at;
    while (m_at < m_in.size() && isDigit(m_in[m_at])) ++m_at;
    return m_at > from;
  };
  if (m_in[m_at] == '-') ++m_at;
  if (m_at < m_in.size() && m_in[m_at] == '0') {
    ++m_at;
  } else if (!digits()) {
    return fail("a bad number");
  }
  if (m_at < m_in.size() && m_in[m_at] == '.') {
    ++m_at;
    if (!digits()) return fail("a bad number");
  }
  if (m_at < m_in.size() && (m_in[m_at] == 'e' || m_in[m_at] == 'E')) {
    ++m_at;
    if (m_at < m_in.size() && (m_in[m_at] == '+' || m_in[m_at] == '-')) ++m_at;
    if (!digits()) return fail("a bad number");
  }
  if (m_at - start > m_maxStringBytes) return fail("a number too long");
  m_text.assign(m_in.substr(start, m_at - start));
  m_textIsUtf8 = true;
  afterValue();
  return Token::Number;
}

JsonReader::Token JsonReader::literal() {
  for (const std::string_view word : {"true", "false", "null"}) {
    if (m_in.substr(m_at, word.size()) == word) {
      m_at += word.size();
      m_text.assign(word);
      m_textIsUtf8 = true;
      afterValue();
      return Token::Literal;
    }
  }
  return fail("a bad literal");
}

bool JsonReader::skipValue(Token first) {
  if (first == Token::Error) return false;
  if (first != Token::BeginObject && first != Token::BeginArray) return true;
  const std::size_t outer = m_stack.size() - 1;
  while (m_stack.size() > outer) {
    if (next() == Token::Error) return false;
  }
  return true;
}

}  // namespace twticker::relay
