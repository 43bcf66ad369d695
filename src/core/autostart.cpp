// Start at login: the XDG autostart entry, its text, and writing or removing it.
#include "core/autostart.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace twticker {
namespace {

namespace fs = std::filesystem;

// An autostart entry is a few lines; reading more would only let a huge file in its place cost.
constexpr std::size_t kMaxEntryBytes = 64 * 1024;

bool isPlainPathByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
         c == '.' || c == '_' || c == '+' || c == '-';
}

std::string failure(std::string_view what, const std::string& path, const std::error_code& error) {
  return std::string(what) + " " + path + ": " + error.message();
}

}  // namespace

std::optional<std::string> autostartEntryPath(const ConfigEnvironment& environment) {
  const auto folder = userConfigFolder(environment);
  if (!folder) return std::nullopt;
  return *folder + (folder->back() == '/' ? "" : "/") + "autostart/twticker.desktop";
}

std::string desktopExecValue(std::string_view executablePath) {
  bool plain = !executablePath.empty();
  for (const char c : executablePath) plain = plain && isPlainPathByte(c);
  if (plain) return std::string(executablePath);
  // Inside double quotes ", `, $ and \ take a backslash; the value's own escaping then doubles
  // every backslash, and % is written %%.
  std::string quoted = "\"";
  for (const char c : executablePath) {
    if (c == '"' || c == '`' || c == '$') {
      quoted += "\\\\";
      quoted += c;
    } else if (c == '\\') {
      quoted += "\\\\\\\\";
    } else if (c == '%') {
      quoted += "%%";
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string desktopStringValue(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string autostartEntryText(std::string_view executablePath) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=twticker\n"
         "Comment=Taiwan stock market quotes in a small always-on window\n"
         // A program removed since leaves an entry that the desktop skips, not one that fails.
         "TryExec=" +
         desktopStringValue(executablePath) +
         "\n"
         "Exec=" +
         desktopExecValue(executablePath) +
         "\n"
         "Icon=twticker\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool autostartEnabled(const std::string& entryPath) {
  std::error_code error;
  if (!fs::is_regular_file(entryPath, error)) return false;
  std::ifstream file(entryPath, std::ios::binary);
  if (!file) return false;
  std::string text(kMaxEntryBytes, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(file.gcount()));
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line == "Hidden=true") return false;
    at = end + 1;
  }
  return true;
}

void writeAutostartEntry(const std::string& entryPath, std::string_view text) {
  const fs::path path(entryPath);
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) throw std::runtime_error(failure("Cannot make the folder of", entryPath, error));
  const fs::path staged = path.parent_path() / (path.filename().string() + ".new");
  {
    std::ofstream file(staged, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    if (!file) {
      fs::remove(staged, error);
      throw std::runtime_error("Cannot write " + staged.string());
    }
  }
  fs::rename(staged, path, error);
  if (error) {
    const std::error_code renameError = error;
    fs::remove(staged, error);
    throw std::runtime_error(failure("Cannot write", entryPath, renameError));
  }
}

void removeAutostartEntry(const std::string& entryPath) {
  std::error_code error;
  fs::remove(entryPath, error);
  if (error) throw std::runtime_error(failure("Cannot remove", entryPath, error));
}

}  // namespace twticker
