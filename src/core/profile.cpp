// set.ini: a profile (INI) reader with the rules of the Windows profile functions, and the
// settings the ticker takes from it.
#include "core/profile.h"

#include "core/byte_text.h"
#include "core/setting_rows.h"
#include "core/settings_file.h"

namespace twticker {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The Windows profile functions hand back a value enclosed in a matching pair of double (or
// single) quotation marks without those marks.
std::string_view stripMatchingQuotes(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

// The next line of `text` (CR, LF or CRLF end it); `text` keeps what follows.
std::string_view takeLine(std::string_view& text) {
  const auto end = text.find_first_of("\r\n");
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

bool isDigits(std::string_view s) {
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return !s.empty();
}

// Bytes that can never stand in a host name of the setting: blanks, control bytes, and the
// characters that would change the meaning of a URL built around it.
bool isForbiddenHostByte(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  if (c <= 0x20 || c == 0x7F) return true;
  switch (ch) {
    case '/':
    case '@':
    case '?':
    case '#':
    case '\\':
    case '[':
    case ']':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

Profile Profile::parse(std::string_view text) {
  Profile profile;
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());

  std::map<std::string, std::string>* section = nullptr;  // none before the first header
  std::vector<std::string>* keyOrder = nullptr;
  while (!text.empty()) {
    const std::string_view line = trimBlanks(takeLine(text));
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (const auto close = line.rfind(']'); close != std::string_view::npos) {
        // A repeated header continues the same section; its keys still lose to earlier ones.
        const std::string name = lowerAscii(trimBlanks(line.substr(1, close - 1)));
        section = &profile.m_sections[name];
        keyOrder = &profile.m_keyOrder[name];
        continue;
      }
    }
    const auto eq = line.find('=');
    if (eq == std::string_view::npos || section == nullptr) continue;
    // emplace keeps the first occurrence of a key.
    const std::string_view key = trimBlanks(line.substr(0, eq));
    if (section->emplace(lowerAscii(key), std::string(trimBlanks(line.substr(eq + 1)))).second) {
      keyOrder->emplace_back(key);
    }
  }
  return profile;
}

Profile Profile::load(const std::string& path) {
  // The one bounded read of set.ini, which never waits on a FIFO or device in its place.
  return parse(readSettingsFile(path).text.value_or(std::string()));
}

std::string Profile::readString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
  std::string value(fallback);
  const std::string_view keyName = trimBlanks(key);
  if (const auto s = m_sections.find(lowerAscii(trimBlanks(section)));
      s != m_sections.end() && !keyName.empty()) {
    if (const auto k = s->second.find(lowerAscii(keyName)); k != s->second.end()) {
      value = std::string(stripMatchingQuotes(k->second));
    }
  }
  if (value.size() > kMaxProfileValue) value.resize(kMaxProfileValue);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

bool Profile::hasSection(std::string_view section) const {
  return m_sections.contains(lowerAscii(trimBlanks(section)));
}

std::vector<std::pair<std::string, std::string>> Profile::entries(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> out;
  const auto keys = m_keyOrder.find(lowerAscii(trimBlanks(section)));
  if (keys == m_keyOrder.end()) return out;
  out.reserve(keys->second.size());
  for (const std::string& key : keys->second) {
    // An empty key name reads as no key at all.
    if (!key.empty()) out.emplace_back(key, readString(section, key, {}));
  }
  return out;
}

std::string quotedEntry(std::string_view key, std::string_view value) {
  std::string text = std::string(key) + "=" + std::string(value);
  if (text.size() > kMaxQuotedEntryBytes) text = text.substr(0, kMaxQuotedEntryBytes) + "...";
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return "\"" + text + "\"";
}

void BadEntryMessages::add(std::string_view key, std::string_view value, const std::string& why) {
  if (m_messages.size() >= m_most) {
    ++m_unreported;
    return;
  }
  m_messages.push_back("set.ini [" + m_section + "]: " + quotedEntry(key, value) + " " + why +
                       "; ignored");
}

std::vector<std::string> BadEntryMessages::take() {
  if (m_unreported > 0) {
    m_messages.push_back("set.ini [" + m_section + "]: " + std::to_string(m_unreported) +
                         " more malformed entries ignored");
  }
  m_unreported = 0;
  return std::move(m_messages);
}

std::optional<ServerAddress> parseHostSetting(std::string_view value) {
  for (const char c : value) {
    if (isForbiddenHostByte(c)) return std::nullopt;
  }
  const auto colon = value.find(':');
  ServerAddress address;
  address.host = std::string(value.substr(0, colon));
  if (address.host.empty()) return std::nullopt;
  if (colon != std::string_view::npos) {
    const std::string_view digits = value.substr(colon + 1);
    if (!isDigits(digits) || digits.size() > 5) return std::nullopt;
    unsigned port = 0;
    for (const char c : digits) port = port * 10 + static_cast<unsigned>(c - '0');
    if (port < 1 || port > 65535) return std::nullopt;
    address.port = static_cast<std::uint16_t>(port);
  }
  return address;
}

TickerSettings readSettings(const Profile& profile) {
  TickerSettings settings;
  for (std::size_t i = 0; i < settings.codes.size(); ++i) {
    settings.codes[i] = readSettingValue(profile, codeRow(static_cast<int>(i) + 1));
  }
  settings.server = parseHostSetting(readSettingValue(profile, settingRow(&SettingsForm::host)));
  settings.colours = readSwitch(profile, settingRow(&SettingsForm::colours));
  settings.errorBoxes = readSwitch(profile, settingRow(&SettingsForm::errorBoxes));
  settings.holdings = readHoldings(profile).settings;
  return settings;
}

std::string settingsPathFor(std::string_view executablePath) {
  const auto slash = executablePath.rfind('/');
  const std::string_view directory =
      slash == std::string_view::npos ? std::string_view{} : executablePath.substr(0, slash + 1);
  return std::string(directory) + "set.ini";
}

}  // namespace twticker
