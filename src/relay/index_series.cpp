// The index's minute series, read in one pass with the relay's JSON reader.
#include "relay/index_series.h"

#include "relay/json_reader.h"
#include "relay/mis_answer.h"

namespace twticker::relay {
namespace {

using Token = JsonReader::Token;

constexpr std::size_t kMaxDepth = 4;  // object, array, object, value
constexpr std::size_t kMaxStringBytes = 256;

// "0901", "090100", "09:01" or "09:01:00" as a second of the day.
std::optional<int> minuteSecond(std::string text) {
  if (text.size() == 5 && text[2] == ':') text += ":00";
  if (text.size() == 4) text = text.substr(0, 2) + ":" + text.substr(2) + ":00";
  if (text.size() == 6 && text.find(':') == std::string::npos) {
    text = text.substr(0, 2) + ":" + text.substr(2, 2) + ":" + text.substr(4);
  }
  return clockSecond(text);
}

class SeriesReader {
 public:
  explicit SeriesReader(std::string_view body) : m_json(body, kMaxDepth, kMaxStringBytes) {}

  IndexSeries read() {
    if (m_json.next() != Token::BeginObject) return bad("not a JSON object");
    for (Token t = m_json.next(); t != Token::EndObject; t = m_json.next()) {
      if (t != Token::Key) return bad(m_json.error());
      const bool isSeries = m_json.text() == "ohlcArray";
      const Token value = m_json.next();
      if (isSeries && value == Token::BeginArray) {
        if (!readPoints()) return bad(m_json.error().empty() ? "a bad point list" : m_json.error());
      } else if (!m_json.skipValue(value)) {
        return bad(m_json.error());
      }
    }
    if (m_json.next() != Token::End) return bad(m_json.error());
    return std::move(m_series);
  }

 private:
  IndexSeries bad(const std::string& why) {
    IndexSeries series;
    series.error = why.empty() ? "not JSON" : why;
    return series;
  }

  bool readPoints() {
    for (Token t = m_json.next(); t != Token::EndArray; t = m_json.next()) {
      if (t != Token::BeginObject) {
        if (!m_json.skipValue(t)) return false;
        ++m_series.refused;
        continue;
      }
      if (m_series.points.size() + m_series.refused >= kMaxIndexSeriesPoints) return false;
      if (!readPoint()) return false;
    }
    return true;
  }

  bool readPoint() {
    std::optional<int> second;
    std::optional<Cents> value;
    for (Token t = m_json.next(); t != Token::EndObject; t = m_json.next()) {
      if (t != Token::Key) return false;
      const std::string key = m_json.text();
      const Token v = m_json.next();
      if (v == Token::String || v == Token::Number) {
        if (key == "t") second = minuteSecond(m_json.text());
        if (key == "c") value = parseCents(m_json.text());
      } else if (!m_json.skipValue(v)) {
        return false;
      }
    }
    const auto point = second && value ? dayPoint(*second, *value, 0, false) : std::nullopt;
    if (point) {
      m_series.points.push_back(*point);
    } else {
      ++m_series.refused;
    }
    return true;
  }

  JsonReader m_json;
  IndexSeries m_series;
};

}  // namespace

IndexSeries parseIndexSeries(std::string_view body) {
  if (body.size() > kMaxIndexSeriesBytes) {
    IndexSeries series;
    series.error = "an answer over " + std::to_string(kMaxIndexSeriesBytes) + " bytes";
    return series;
  }
  return SeriesReader(body).read();
}

}  // namespace twticker::relay
