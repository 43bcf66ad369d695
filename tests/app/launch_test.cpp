// The launch before any display: help and version, usage errors, and the set.ini it hands on.
#include "app/launch.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <vector>

namespace twticker {
namespace {

class LaunchTest : public ::testing::Test {
 protected:
  Launch launch(std::vector<std::string_view> arguments) {
    const ConfigEnvironment environment{
        [this](std::string_view name) -> std::optional<std::string> {
          if (name == "HOME") return home;
          return std::nullopt;
        },
        [this](const std::string& path) { return readable.contains(path); }};
    return prepareLaunch("/usr/bin/twticker", arguments, "/opt/tick/twticker", environment, out,
                         err);
  }

  std::string home = "/home/ann";
  std::set<std::string> readable;
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(LaunchTest, HelpAndVersionEndAtOnceWithZero) {
  EXPECT_EQ(launch({"--help"}).exitCode, 0);
  EXPECT_TRUE(out.str().starts_with("Usage: twticker ")) << out.str();
  out.str({});
  EXPECT_EQ(launch({"--version"}).exitCode, 0);
  EXPECT_EQ(out.str(), std::string("twticker ") + TWTICKER_VERSION + "\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(LaunchTest, UsageErrorGoesToStandardErrorWithCodeTwo) {
  EXPECT_EQ(launch({"--bogus"}).exitCode, kUsageExitCode);
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(err.str().starts_with("twticker: unknown option: --bogus\nUsage: twticker "))
      << err.str();
}

TEST_F(LaunchTest, UnreadableConfigFileIsAnErrorEvenWithSetIniElsewhere) {
  readable = {"/opt/tick/set.ini"};
  EXPECT_EQ(launch({"--config", "/x/gone.ini"}).exitCode, kUsageExitCode);
  EXPECT_EQ(err.str(), "twticker: cannot read the settings file \"/x/gone.ini\"\n");
}

TEST_F(LaunchTest, HandsOnTheFileFound) {
  readable = {"/home/ann/.config/twticker/set.ini", "/x/mine.ini"};
  Launch found = launch({"-platform", "offscreen"});
  EXPECT_EQ(found.exitCode, std::nullopt);
  EXPECT_EQ(found.settingsPath, "/home/ann/.config/twticker/set.ini");
  EXPECT_EQ(launch({"--config", "/x/mine.ini"}).settingsPath, "/x/mine.ini");
  readable.clear();
  EXPECT_EQ(launch({}).settingsPath, "");
  EXPECT_EQ(out.str() + err.str(), "");
}

}  // namespace
}  // namespace twticker
