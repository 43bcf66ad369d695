// The user's set.ini on disk: a bounded read, a save by temporary file and rename, the save's
// place.
#include "core/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/profile.h"

namespace twticker {
namespace fs = std::filesystem;
namespace {

std::string problemOf(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

bool isSystemPlace(const std::string& path, std::string_view executablePath,
                   const ConfigEnvironment& environment) {
  if (path.starts_with("/etc/")) return true;
  if (path == settingsPathFor(executablePath)) return false;
  // The candidates after the one beside the program and the user's are the system's.
  const std::vector<std::string> candidates = configCandidates(executablePath, environment);
  const std::size_t userPlaces = userConfigFolder(environment) ? 2 : 1;
  for (std::size_t i = userPlaces; i < candidates.size(); ++i) {
    if (candidates[i] == path && (i != 1 || userPlaces == 1)) return true;
  }
  return false;
}

// Writes all of `text`, going on after a short write or an interruption.
int writeAll(const SaveCalls& calls, int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = calls.write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return -1;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

FileRead readSettingsFile(const std::string& path) {
  std::error_code error;
  const auto status = fs::status(path, error);
  if (error) return {std::nullopt, path + ": " + error.message()};
  if (fs::is_directory(status)) return {std::nullopt, problemOf(path, EISDIR)};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, problemOf(path, errno != 0 ? errno : EACCES)};
  std::string text(kMaxProfileFile, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return {std::nullopt, problemOf(path, EIO)};
  text.resize(static_cast<std::size_t>(in.gcount()));
  return {std::move(text), {}};
}

SaveCalls systemSaveCalls() {
  SaveCalls calls;
  calls.makeTemporary = [](char* pattern) { return ::mkstemp(pattern); };
  calls.write = [](int fd, const char* data, std::size_t size) { return ::write(fd, data, size); };
  calls.sync = [](int fd) { return ::fsync(fd); };
  calls.close = [](int fd) { return ::close(fd); };
  calls.rename = [](const char* from, const char* to) { return ::rename(from, to); };
  return calls;
}

std::optional<std::string> saveFileReplacing(const std::string& path, std::string_view text,
                                             const SaveCalls& calls) {
  const fs::path target(path);
  std::error_code error;
  if (fs::is_directory(target, error)) return problemOf(path, EISDIR);
  if (target.has_parent_path()) {
    fs::create_directories(target.parent_path(), error);
    if (error) return target.parent_path().string() + ": " + error.message();
  }
  std::string temporary = path + ".XXXXXX";
  const int fd = calls.makeTemporary(temporary.data());
  if (fd < 0) return problemOf(path, errno);
  // The new file keeps the old one's permissions; a first file gets the usual 0644.
  struct stat old {};
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  bool written = writeAll(calls, fd, text) == 0 && ::fchmod(fd, mode) == 0 && calls.sync(fd) == 0;
  int reason = errno;
  if (calls.close(fd) != 0 && written) {
    written = false;
    reason = errno;
  }
  if (written && calls.rename(temporary.c_str(), path.c_str()) == 0) return std::nullopt;
  if (written) reason = errno;
  ::unlink(temporary.c_str());
  return problemOf(path, reason);
}

std::optional<std::string> settingsSaveTarget(const std::string& inUse,
                                              std::string_view executablePath,
                                              const ConfigEnvironment& environment) {
  if (!inUse.empty() && !isSystemPlace(inUse, executablePath, environment)) return inUse;
  const auto folder = userConfigFolder(environment);
  if (!folder) return std::nullopt;
  const std::string path = *folder + (folder->ends_with('/') ? "" : "/") + "twticker/set.ini";
  if (isSystemPlace(path, executablePath, environment)) return std::nullopt;
  return path;
}

}  // namespace twticker
