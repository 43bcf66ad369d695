// set.ini edited in place: lines found as the profile reader finds them, only those asked for
// changed.
#include "core/profile_edit.h"

#include <stdexcept>

#include "core/byte_text.h"
#include "core/profile.h"

namespace twticker {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

void refuseLineBreaks(std::string_view text) {
  if (text.find_first_of("\r\n") != std::string_view::npos) {
    throw std::invalid_argument("a set.ini name or value cannot hold a line break");
  }
}

}  // namespace

ProfileText::ProfileText(std::string_view text) {
  if (text.starts_with(kUtf8Bom)) {
    m_byteOrderMark = kUtf8Bom;
    text.remove_prefix(kUtf8Bom.size());
  }
  bool newlineSeen = false;
  while (!text.empty()) {
    const auto end = text.find_first_of("\r\n");
    std::string_view ending;
    if (end != std::string_view::npos) {
      const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
      ending = text.substr(end, crlf ? 2 : 1);
      if (!newlineSeen) m_newline = std::string(ending);
      newlineSeen = true;
    }
    m_lines.push_back(Line{std::string(text.substr(0, end)), std::string(ending)});
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + ending.size());
  }
}

bool ProfileText::isHeader(std::size_t index, std::string& sectionName) const {
  const std::string_view line = trimBlanks(m_lines[index].content);
  if (line.empty() || line.front() != '[') return false;
  const auto close = line.rfind(']');
  if (close == std::string_view::npos) return false;
  sectionName = lowerAscii(trimBlanks(line.substr(1, close - 1)));
  return true;
}

std::string ProfileText::keyOf(std::size_t index) const {
  const std::string_view line = trimBlanks(m_lines[index].content);
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  return lowerAscii(trimBlanks(line.substr(0, eq)));
}

template <typename Each>
void ProfileText::forEachInSection(const std::string& section, Each each) const {
  bool inSection = false;
  std::string name;
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    if (isHeader(i, name)) {
      inSection = name == section;
    } else if (inSection) {
      each(i);
    }
  }
}

void ProfileText::set(std::string_view section, std::string_view key, std::string_view value) {
  refuseLineBreaks(section);
  refuseLineBreaks(key);
  refuseLineBreaks(value);
  const std::string sectionName = lowerAscii(trimBlanks(section));
  const std::string keyName = lowerAscii(trimBlanks(key));
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t found = kNone;
  forEachInSection(sectionName, [&](std::size_t i) {
    if (found == kNone && keyOf(i) == keyName) found = i;
  });
  if (found != kNone) {
    std::string& content = m_lines[found].content;
    auto valueStart = content.find('=') + 1;
    while (valueStart < content.size() &&
           (content[valueStart] == ' ' || content[valueStart] == '\t'))
      ++valueStart;
    content = content.substr(0, valueStart) + std::string(value);
    return;
  }
  const std::string line = std::string(trimBlanks(key)) + "=" + std::string(value);
  // After the last key line of the first block of the section, else right under its header.
  std::size_t after = kNone;
  std::string name;
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    if (isHeader(i, name)) {
      if (after != kNone) break;
      if (name == sectionName) after = i;
    } else if (after != kNone && !keyOf(i).empty()) {
      after = i;
    }
  }
  if (after == kNone) {
    append(std::string("[").append(trimBlanks(section)).append("]"));
    append(line);
    return;
  }
  if (m_lines[after].end.empty()) m_lines[after].end = m_newline;
  m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(after) + 1, Line{line, m_newline});
}

void ProfileText::remove(std::string_view section, std::string_view key) {
  const std::string sectionName = lowerAscii(trimBlanks(section));
  const std::string keyName = lowerAscii(trimBlanks(key));
  std::vector<bool> drop(m_lines.size(), false);
  forEachInSection(sectionName, [&](std::size_t i) { drop[i] = keyOf(i) == keyName; });
  std::vector<Line> kept;
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    if (!drop[i]) kept.push_back(std::move(m_lines[i]));
  }
  m_lines = std::move(kept);
}

void ProfileText::append(std::string content) {
  if (!m_lines.empty() && m_lines.back().end.empty()) m_lines.back().end = m_newline;
  m_lines.push_back({std::move(content), m_newline});
}

std::string ProfileText::text() const {
  std::string out = m_byteOrderMark;
  for (const Line& line : m_lines) out += line.content + line.end;
  return out;
}

}  // namespace twticker
