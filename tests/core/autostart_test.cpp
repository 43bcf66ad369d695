// Start at login: where the autostart entry goes, its Exec line, and writing, reading and
// removing it in a real folder.
#include "core/autostart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "test_files.h"

namespace twticker {
namespace {

ConfigEnvironment environmentWith(std::map<std::string, std::string> variables) {
  return {[variables](std::string_view name) -> std::optional<std::string> {
            const auto found = variables.find(std::string(name));
            if (found == variables.end()) return std::nullopt;
            return found->second;
          },
          [](const std::string&) { return false; }};
}

TEST(AutostartEntryPathTest, UserConfigurationFolderOrNone) {
  const std::vector<std::pair<std::map<std::string, std::string>, std::optional<std::string>>>
      cases{
          {{{"HOME", "/home/ann"}}, "/home/ann/.config/autostart/twticker.desktop"},
          {{{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/cfg/"}},
           "/cfg/autostart/twticker.desktop"},
          {{{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "cfg"}},
           "/home/ann/.config/autostart/twticker.desktop"},
          {{{"HOME", "home/ann"}}, std::nullopt},
          {{}, std::nullopt},
      };
  for (const auto& [variables, expected] : cases) {
    EXPECT_EQ(autostartEntryPath(environmentWith(variables)), expected)
        << (expected ? *expected : "none");
  }
}

TEST(AutostartEntryTextTest, ExecQuotesWhatAPlainPathCannotHold) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"/usr/bin/twticker", "/usr/bin/twticker"},
      {"/home/ann/.local/bin/twticker", "/home/ann/.local/bin/twticker"},
      {"/opt/my apps/twticker", "\"/opt/my apps/twticker\""},
      {"/opt/a$1/t`x`/\"q\"", "\"/opt/a\\\\$1/t\\\\`x\\\\`/\\\\\"q\\\\\"\""},
      {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
      {"/opt/100%/twticker", "\"/opt/100%%/twticker\""},
  };
  for (const auto& [path, exec] : cases) EXPECT_EQ(desktopExecValue(path), exec) << path;
  const std::string text = autostartEntryText("/usr/bin/twticker");
  EXPECT_TRUE(text.starts_with("[Desktop Entry]\n")) << text;
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nExec=/usr/bin/twticker\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nTryExec=/usr/bin/twticker\n"), std::string::npos) << text;
}

// TryExec is a plain string value: a path is written as it is, only the string escapes apply.
TEST(AutostartEntryTest, TryExecNamesTheProgramWithTheStringEscapes) {
  const std::string text = autostartEntryText("/opt/my apps/$x\\y/twticker");
  EXPECT_NE(text.find("\nTryExec=/opt/my apps/$x\\\\y/twticker\n"), std::string::npos) << text;
  EXPECT_EQ(desktopStringValue("a\nb\tc\rd"), "a\\nb\\tc\\rd");
}

TEST(AutostartFileTest, WrittenReadAndRemoved) {
  test::TempFolder dir;
  const std::string entry = (dir.path() / "config/autostart/twticker.desktop").string();
  EXPECT_FALSE(autostartEnabled(entry));
  EXPECT_NO_THROW(removeAutostartEntry(entry)) << "a missing entry is already removed";
  writeAutostartEntry(entry, autostartEntryText("/usr/bin/twticker"));
  EXPECT_TRUE(autostartEnabled(entry));
  EXPECT_FALSE(std::filesystem::exists(entry + ".new"));
  removeAutostartEntry(entry);
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_FALSE(autostartEnabled(entry));
}

TEST(AutostartFileTest, HiddenEntryDoesNotStartTheProgram) {
  test::TempFolder dir;
  const std::string entry = dir.write("twticker.desktop", "[Desktop Entry]\r\nHidden=true\r\n");
  EXPECT_FALSE(autostartEnabled(entry));
  EXPECT_FALSE(autostartEnabled(dir.path().string())) << "a folder is no entry";
}

TEST(AutostartFileTest, AFolderThatCannotBeWrittenIsReported) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  test::TempFolder dir;
  std::filesystem::create_directories(dir.path() / "autostart");
  chmod((dir.path() / "autostart").c_str(), 0500);
  const std::string entry = (dir.path() / "autostart/twticker.desktop").string();
  EXPECT_THROW(writeAutostartEntry(entry, "x"), std::runtime_error);
  EXPECT_FALSE(autostartEnabled(entry));
}

TEST(AutostartFileTest, AFileWhereTheFolderShouldBeIsReported) {
  test::TempFolder dir;
  dir.write("autostart", "not a folder");
  const std::string entry = (dir.path() / "autostart/twticker.desktop").string();
  EXPECT_THROW(writeAutostartEntry(entry, "x"), std::runtime_error);
  EXPECT_THROW(removeAutostartEntry(entry), std::runtime_error);
}

}  // namespace
}  // namespace twticker
