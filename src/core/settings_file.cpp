// The user's set.ini on disk: a bounded read, a save by temporary file and rename, the save's
// place.
#include "core/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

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

struct ClosedAtEnd {
  int fd;
  ~ClosedAtEnd() { ::close(fd); }
};

// Where a save lands: through every symbolic link to the file it names, so that a link into a
// dotfiles folder stays a link and its target takes the save. At most kMaxLinkHops links are
// followed, as the kernel does; a loop leaves the path as given and the save then fails on it.
constexpr int kMaxLinkHops = 40;
fs::path saveDestination(const fs::path& path) {
  fs::path place = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(place, error)) return place;
    const fs::path target = fs::read_symlink(place, error);
    if (error) return place;
    place = target.is_absolute() ? target : place.parent_path() / target;
  }
  return path;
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
  // Opened without waiting and checked before any read: a FIFO or a device in set.ini's place
  // would otherwise hold the thread that reads it until someone writes to it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    return {std::nullopt, problemOf(path, error), false, error == ENOENT};
  }
  const ClosedAtEnd closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return {std::nullopt, problemOf(path, errno)};
  if (S_ISDIR(info.st_mode)) return {std::nullopt, problemOf(path, EISDIR)};
  if (!S_ISREG(info.st_mode)) return {std::nullopt, path + ": not a regular file"};
  // Read up to one byte past the bound, which tells a file that holds more than what is read.
  // Memory as the file's size asks, not the bound's: the text read at start is kept all along.
  constexpr std::size_t kLimit = kMaxProfileFile + 1;
  std::string text;
  text.reserve(std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 1,
                                     kLimit));
  std::array<char, 16384> chunk{};
  while (text.size() < kLimit) {
    const ssize_t got = ::read(fd, chunk.data(), std::min(chunk.size(), kLimit - text.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {std::nullopt, problemOf(path, errno)};
    if (got == 0) break;
    text.append(chunk.data(), static_cast<std::size_t>(got));
  }
  const bool cut = text.size() > kMaxProfileFile;
  if (cut) text.resize(kMaxProfileFile);
  return {std::move(text), {}, cut};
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
  const fs::path target = saveDestination(path);
  std::error_code error;
  if (fs::is_directory(target, error)) return problemOf(path, EISDIR);
  if (target.has_parent_path()) {
    fs::create_directories(target.parent_path(), error);
    if (error) return target.parent_path().string() + ": " + error.message();
  }
  std::string temporary = target.string() + ".XXXXXX";
  const int fd = calls.makeTemporary(temporary.data());
  if (fd < 0) return problemOf(path, errno);
  // The new file keeps the old one's permissions; a first file gets the usual 0644.
  struct stat old {};
  const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  bool written = writeAll(calls, fd, text) == 0 && ::fchmod(fd, mode) == 0 && calls.sync(fd) == 0;
  int reason = errno;
  if (calls.close(fd) != 0 && written) {
    written = false;
    reason = errno;
  }
  if (written && calls.rename(temporary.c_str(), target.c_str()) == 0) return std::nullopt;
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
