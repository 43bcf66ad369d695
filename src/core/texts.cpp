// Small text formats: the application title, the transfer status and the error box text.
#include "core/texts.h"

namespace twticker {

std::string applicationTitle(std::string_view executablePath) {
  std::string_view name = executablePath;
  if (const auto slash = name.rfind('/'); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  if (const auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  std::string title(name);
  for (std::size_t i = 1; i < title.size(); ++i) {
    const char c = title[i];
    if (c >= 'A' && c <= 'Z') title[i] = static_cast<char>(c - 'A' + 'a');
  }
  return title;
}

std::string transferStatusText(std::uint64_t received, std::uint64_t total) {
  return std::to_string(received) + " bytes of " + std::to_string(total) + " received";
}

std::string errorBoxText(std::string_view message) {
  std::string text(message);
  // No full stop when the last byte sorts at or below "." (".", "!", ")", a blank, ...).
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
    text += '.';
  }
  return text;
}

}  // namespace twticker
