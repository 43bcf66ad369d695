// set.ini edited in place: a value changed, added or removed, every other byte of the text kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace twticker {

// The text of a profile as lines, each with its own line end, so that comments, blank lines,
// unknown keys and sections, CRLF or LF and the order of lines all come back as they were.
// Sections and keys are found as Profile reads them: without regard to ASCII case, blanks
// around names dropped, a repeated header continuing its section, the first occurrence of a
// key the one that counts.
class ProfileText {
 public:
  explicit ProfileText(std::string_view text);

  // Gives the key's first occurrence in the section `value`, keeping the key and the blanks
  // around "=" as written. A missing key goes after the last key of the section's first block
  // (right under its header when it has none); a missing section goes at the end of the text.
  // Throws std::invalid_argument for a CR or LF in `section`, `key` or `value`: each would end
  // the line early and write another setting than the one asked for.
  void set(std::string_view section, std::string_view key, std::string_view value);

  // Removes every occurrence of the key in the section, so that no later duplicate takes over.
  void remove(std::string_view section, std::string_view key);

  std::string text() const;

 private:
  struct Line {
    std::string content;  // without its line end
    std::string end;      // "\r\n", "\n", "\r", or "" for a last line without one
  };
  // The section a header line opens (lower-cased), or none for any other line.
  bool isHeader(std::size_t index, std::string& sectionName) const;
  // The key a key line sets (lower-cased), for a line under a header; empty for any other line.
  std::string keyOf(std::size_t index) const;
  // Calls `each(index)` for every line under a header of the section.
  template <typename Each>
  void forEachInSection(const std::string& section, Each each) const;
  void append(std::string content);

  std::string m_byteOrderMark;  // kept apart so that it never counts as part of a name
  std::vector<Line> m_lines;
  std::string m_newline = "\n";  // the text's first line end, used for every line added
};

}  // namespace twticker
