// The user's set.ini on disk: read with the reason when it cannot be, saved by replacing it
// whole, and where a save goes.
#pragma once

#include <sys/types.h>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/config_search.h"

namespace twticker {

struct FileRead {
  std::optional<std::string> text;  // at most kMaxProfileFile bytes; none when it failed
  std::string problem;              // why it failed: "PATH: No such file or directory"
  bool cut = false;      // the file holds more than kMaxProfileFile bytes; the text is its start
  bool missing = false;  // it failed because no file is there
};

// Reads a settings file, never waiting on it: a folder, a FIFO or device, a missing file or a
// read error is a problem with its reason.
FileRead readSettingsFile(const std::string& path);

// The system calls a save makes, each a seam that the tests replace to fail at that step.
// Each returns what the POSIX call does (-1 with errno set on failure).
struct SaveCalls {
  std::function<int(char* pattern)> makeTemporary = nullptr;  // mkstemp
  std::function<ssize_t(int fd, const char* data, std::size_t size)> write = nullptr;
  std::function<int(int fd)> sync = nullptr;  // fsync
  std::function<int(int fd)> close = nullptr;
  std::function<int(const char* from, const char* to)> rename = nullptr;
};

// The real calls.
SaveCalls systemSaveCalls();

// Writes `text` to `path` without ever leaving it half-written: a temporary file in the same
// folder (the folder of the file a symbolic link leads to, the link itself kept), written, synced
// and closed, then renamed over the old one, whose permissions it takes. Missing folders are made.
// Returns why it failed (the old file then untouched and the temporary one gone), or none.
std::optional<std::string> saveFileReplacing(const std::string& path, std::string_view text,
                                             const SaveCalls& calls = systemSaveCalls());

// Where the settings window saves: the file in use when it is the user's (beside the program,
// in the user's configuration folder, or any other file given with --config); else, and when
// no file is in use, a new set.ini in the user's configuration folder. Never a file of the
// system's configuration folders or the installation's shipped one, nor anything under /etc.
// None without a user configuration folder to save to.
std::optional<std::string> settingsSaveTarget(const std::string& inUse,
                                              std::string_view executablePath,
                                              const ConfigEnvironment& environment);

}  // namespace twticker
