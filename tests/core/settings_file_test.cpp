// The user's set.ini on disk: the read's reasons, the save's replacement (a failure at each step
// leaves the old file), and where a save goes.
#include "core/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "core/profile.h"
#include "test_files.h"

namespace twticker {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) { return *readSettingsFile(path.string()).text; }

std::size_t filesIn(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

TEST(SettingsFile, ReadGivesTheTextOrTheReason) {
  test::TempFolder dir;
  const std::string file = dir.write("set.ini", "[All]\r\n1=2330\r\n");
  EXPECT_EQ(readSettingsFile(file).text, "[All]\r\n1=2330\r\n");
  const FileRead missing = readSettingsFile((dir.path() / "gone.ini").string());
  EXPECT_FALSE(missing.text);
  EXPECT_NE(missing.problem.find("gone.ini: No such file"), std::string::npos) << missing.problem;
  const FileRead folder = readSettingsFile(dir.path().string());
  EXPECT_FALSE(folder.text);
  EXPECT_NE(folder.problem.find("Is a directory"), std::string::npos) << folder.problem;
}

// Another program swaps a FIFO in for set.ini: the read refuses it at once instead of waiting
// for a writer. Should a read ever wait, the writer opened here later lets it go on, and the
// text it then gets fails the test instead of hanging it.
TEST(SettingsFile, ReadRefusesAFifoWithoutWaitingOnIt) {
  test::TempFolder dir;
  const std::string fifo = (dir.path() / "set.ini").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread unblocker([&] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  const FileRead read = readSettingsFile(fifo);
  unblocker.join();
  EXPECT_FALSE(read.text);
  EXPECT_EQ(read.problem, fifo + ": not a regular file");
  EXPECT_FALSE(readSettingsFile("/dev/null").text);
}

// A 3,250,109-byte set.ini: its first MiB is what counts, and the read says that there is more.
TEST(SettingsFile, ReadSaysWhenTheFileHoldsMoreThanItsFirstMebibyte) {
  test::TempFolder dir;
  std::string text = "[All]\n1=2330\n";
  text += std::string(3250109 - text.size() - 11, ';');
  text += "\n[Mine]\nA=1";
  ASSERT_EQ(text.size(), 3250109u);
  const FileRead large = readSettingsFile(dir.write("set.ini", text));
  ASSERT_TRUE(large.text);
  EXPECT_EQ(*large.text, text.substr(0, kMaxProfileFile));
  EXPECT_TRUE(large.cut);
  const FileRead exact = readSettingsFile(dir.write("exact.ini", text.substr(0, kMaxProfileFile)));
  EXPECT_EQ(exact.text->size(), kMaxProfileFile);
  EXPECT_FALSE(exact.cut);
}

TEST(SettingsFile, SaveReplacesTheFileKeepingItsPermissions) {
  test::TempFolder dir;
  const std::string file = dir.write("set.ini", "old");
  ::chmod(file.c_str(), 0600);
  EXPECT_EQ(saveFileReplacing(file, "[All]\n1=2330\n"), std::nullopt);
  EXPECT_EQ(contents(file), "[All]\n1=2330\n");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(filesIn(dir.path()), 1u);
}

TEST(SettingsFile, SaveMakesMissingFolders) {
  test::TempFolder dir;
  const fs::path file = dir.path() / "config" / "twticker" / "set.ini";
  EXPECT_EQ(saveFileReplacing(file.string(), "x"), std::nullopt);
  EXPECT_EQ(contents(file), "x");
}

TEST(SettingsFile, AFolderInThePlaceOfTheFileIsAReason) {
  test::TempFolder dir;
  fs::create_directory(dir.path() / "set.ini");
  const auto problem = saveFileReplacing((dir.path() / "set.ini").string(), "x");
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("Is a directory"), std::string::npos) << *problem;
  EXPECT_EQ(filesIn(dir.path()), 1u);
}

// set.ini a link into a dotfiles folder: the save goes to the link's target, whose folder holds
// the temporary file, and the link stays a link; a link whose target is gone gets it made.
TEST(SettingsFile, SaveGoesThroughASymlinkToItsTarget) {
  for (const bool targetExists : {true, false}) {
    test::TempFolder dir;
    fs::create_directories(dir.path() / "dotfiles" / "twticker");
    fs::create_directory(dir.path() / "config");
    const fs::path target = dir.path() / "dotfiles" / "twticker" / "set.ini";
    if (targetExists) dir.write("dotfiles/twticker/set.ini", "[All]\n1=2330\n");
    const fs::path link = dir.path() / "config" / "set.ini";
    fs::create_symlink("../dotfiles/twticker/set.ini", link);
    std::string temporary;
    SaveCalls calls = systemSaveCalls();
    calls.makeTemporary = [&](char* pattern) {
      temporary = pattern;
      return ::mkstemp(pattern);
    };
    EXPECT_EQ(saveFileReplacing(link.string(), "[All]\n1=2002\n", calls), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(link)) << targetExists;
    EXPECT_EQ(contents(target), "[All]\n1=2002\n") << targetExists;
    EXPECT_TRUE(fs::equivalent(fs::path(temporary).parent_path(), target.parent_path()))
        << temporary;
    EXPECT_EQ(filesIn(target.parent_path()), 1u) << targetExists;
  }
}

// Each step failing in turn: the old file is untouched, no temporary file stays, the reason is
// the step's.
TEST(SettingsFile, AFailureAtEachStepLeavesTheOldFile) {
  const std::map<std::string, void (*)(SaveCalls&)> failures{
      {"make the temporary file",
       [](SaveCalls& c) { c.makeTemporary = [](char*) { return errno = EROFS, -1; }; }},
      {"write (disk full)",
       [](SaveCalls& c) {
         c.write = [](int, const char*, std::size_t) -> ssize_t { return errno = ENOSPC, -1; };
       }},
      {"write stops short, then fails",
       [](SaveCalls& c) {
         c.write = [calls = std::make_shared<int>(0)](int fd, const char* data,
                                                      std::size_t size) -> ssize_t {
           if ((*calls)++ == 0) return ::write(fd, data, size > 2 ? 2 : size);
           return errno = ENOSPC, -1;
         };
       }},
      {"sync", [](SaveCalls& c) { c.sync = [](int) { return errno = EIO, -1; }; }},
      {"close",
       [](SaveCalls& c) {
         c.close = [](int fd) {
           ::close(fd);
           return errno = EIO, -1;
         };
       }},
      {"rename",
       [](SaveCalls& c) {
         c.rename = [](const char*, const char*) { return errno = EACCES, -1; };
       }},
  };
  for (const auto& [step, fail] : failures) {
    test::TempFolder dir;
    const std::string file = dir.write("set.ini", "; old\n[All]\n1=2330\n");
    SaveCalls calls = systemSaveCalls();
    fail(calls);
    const auto problem = saveFileReplacing(file, "[All]\n1=2002\n", calls);
    ASSERT_TRUE(problem) << step;
    EXPECT_TRUE(problem->starts_with(file + ": ")) << step << ": " << *problem;
    EXPECT_EQ(contents(file), "; old\n[All]\n1=2330\n") << step;
    EXPECT_EQ(filesIn(dir.path()), 1u) << step;
  }
}

struct TargetCase {
  const char* label;
  std::string inUse;
  std::optional<std::string> target;
  friend void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.label; }
};

class SaveTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(SaveTargetTest, NeverTheSystemsFile) {
  const std::map<std::string, std::string> variables{{"HOME", "/home/mei"},
                                                     {"XDG_CONFIG_DIRS", "/opt/conf:/etc/xdg"}};
  ConfigEnvironment environment;
  environment.variable = [&](std::string_view name) -> std::optional<std::string> {
    const auto it = variables.find(std::string(name));
    if (it == variables.end()) return std::nullopt;
    return it->second;
  };
  environment.readableFile = [](const std::string&) { return true; };
  EXPECT_EQ(settingsSaveTarget(GetParam().inUse, "/usr/bin/twticker", environment),
            GetParam().target);
}

const std::string kUserPath = "/home/mei/.config/twticker/set.ini";

INSTANTIATE_TEST_SUITE_P(
    Table, SaveTargetTest,
    ::testing::Values(TargetCase{"the user's own", kUserPath, kUserPath},
                      TargetCase{"beside the program", "/usr/bin/set.ini", "/usr/bin/set.ini"},
                      TargetCase{"given with --config", "/srv/mine.ini", "/srv/mine.ini"},
                      TargetCase{"none in use", "", kUserPath},
                      TargetCase{"the shipped one", "/etc/xdg/twticker/set.ini", kUserPath},
                      TargetCase{"a system folder's", "/opt/conf/twticker/set.ini", kUserPath},
                      TargetCase{"anything under /etc", "/etc/mine.ini", kUserPath}));

}  // namespace
}  // namespace twticker
