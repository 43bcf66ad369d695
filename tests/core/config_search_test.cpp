// Where set.ini is looked for: the order of the places, --config alone, the XDG defaults, no
// relative folder.
#include "core/config_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "test_files.h"

namespace twticker {
namespace {

using Outcome = ConfigChoice::Outcome;

constexpr const char* kExecutable = "/opt/bin/twticker";
constexpr const char* kBeside = "/opt/bin/set.ini";
constexpr const char* kUser = "/home/ann/.config/twticker/set.ini";
constexpr const char* kSystem = "/etc/xdg/twticker/set.ini";

struct SearchCase {
  const char* label;
  std::map<std::string, std::string> variables;
  std::set<std::string> readableFiles;
  std::optional<std::string> configOption;
  ConfigChoice expected;
  friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.label; }
};

ConfigEnvironment fakeEnvironment(const SearchCase& c) {
  return {[&c](std::string_view name) -> std::optional<std::string> {
            const auto found = c.variables.find(std::string(name));
            if (found == c.variables.end()) return std::nullopt;
            return found->second;
          },
          [&c](const std::string& path) { return c.readableFiles.contains(path); }};
}

class ConfigSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(ConfigSearchTest, TakesTheFirstReadablePlace) {
  const SearchCase& c = GetParam();
  EXPECT_EQ(findConfig(c.configOption, kExecutable, fakeEnvironment(c)), c.expected);
}

const std::map<std::string, std::string> kHomeOnly{{"HOME", "/home/ann"}};

INSTANTIATE_TEST_SUITE_P(
    Places, ConfigSearchTest,
    ::testing::Values(
        SearchCase{"AllThreePresentBesideWins",
                   kHomeOnly,
                   {kBeside, kUser, kSystem},
                   {},
                   {Outcome::Found, kBeside}},
        SearchCase{
            "UserFolderBeforeSystem", kHomeOnly, {kUser, kSystem}, {}, {Outcome::Found, kUser}},
        SearchCase{"SystemFolderLast", kHomeOnly, {kSystem}, {}, {Outcome::Found, kSystem}},
        SearchCase{"NothingAnywhere", kHomeOnly, {}, {}, {Outcome::NoneFound, ""}},
        SearchCase{"ConfigHomeReplacesTheDefault",
                   {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/cfg/"}},
                   {kUser, "/cfg/twticker/set.ini"},
                   {},
                   {Outcome::Found, "/cfg/twticker/set.ini"}},
        SearchCase{"RelativeConfigHomeIsIgnored",
                   {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "cfg"}},
                   {"cfg/twticker/set.ini", kUser},
                   {},
                   {Outcome::Found, kUser}},
        SearchCase{"EmptyConfigHomeMeansTheDefault",
                   {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", ""}},
                   {kUser},
                   {},
                   {Outcome::Found, kUser}},
        SearchCase{"NoHomeNoUserFolder", {}, {kSystem}, {}, {Outcome::Found, kSystem}},
        SearchCase{"ConfigDirsInTheirOrder",
                   {{"XDG_CONFIG_DIRS", "/a:relative::/b"}},
                   {"/b/twticker/set.ini", "/a/twticker/set.ini", kSystem},
                   {},
                   {Outcome::Found, "/a/twticker/set.ini"}},
        SearchCase{"LaterConfigDirWhenTheFirstHasNone",
                   {{"XDG_CONFIG_DIRS", "/a:/b"}},
                   {"/b/twticker/set.ini", kSystem},
                   {},
                   {Outcome::Found, "/b/twticker/set.ini"}},
        SearchCase{"EmptyConfigDirsMeansEtcXdg",
                   {{"XDG_CONFIG_DIRS", ""}},
                   {kSystem},
                   {},
                   {Outcome::Found, kSystem}},
        SearchCase{"ConfigDirsReplaceEtcXdg",
                   {{"XDG_CONFIG_DIRS", "/a"}},
                   {kSystem},
                   {},
                   {Outcome::NoneFound, ""}},
        SearchCase{"ConfigOptionWinsOverEveryPlace",
                   kHomeOnly,
                   {kBeside, kUser, "/x/mine.ini"},
                   "/x/mine.ini",
                   {Outcome::Found, "/x/mine.ini"}},
        SearchCase{"UnreadableConfigOptionFailsThoughOthersExist",
                   kHomeOnly,
                   {kBeside, kUser},
                   "/x/missing.ini",
                   {Outcome::ConfigOptionUnreadable, "/x/missing.ini"}},
        SearchCase{"ShippedSettingsLast",
                   {{"HOME", "/home/ann"}, {"XDG_CONFIG_DIRS", "/a"}},
                   {"/opt/etc/xdg/twticker/set.ini"},
                   {},
                   {Outcome::Found, "/opt/etc/xdg/twticker/set.ini"}},
        SearchCase{"AnyOtherPlaceBeatsTheShippedSettings",
                   {{"HOME", "/home/ann"}, {"XDG_CONFIG_DIRS", "/a"}},
                   {"/opt/etc/xdg/twticker/set.ini", "/a/twticker/set.ini"},
                   {},
                   {Outcome::Found, "/a/twticker/set.ini"}},
        SearchCase{"ConfigOptionIsNeverReplacedByTheShippedSettings",
                   kHomeOnly,
                   {"/opt/etc/xdg/twticker/set.ini"},
                   "/x/missing.ini",
                   {Outcome::ConfigOptionUnreadable, "/x/missing.ini"}},
        SearchCase{"EmptyConfigOptionFails",
                   kHomeOnly,
                   {kBeside},
                   "",
                   {Outcome::ConfigOptionUnreadable, ""}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ConfigCandidatesTest, ListsThePlacesInOrder) {
  const SearchCase c{"", {{"XDG_CONFIG_HOME", "/u"}, {"XDG_CONFIG_DIRS", "/s1:/s2/"}}, {}, {}, {}};
  EXPECT_EQ(configCandidates("/bin/twticker", fakeEnvironment(c)),
            (std::vector<std::string>{"/bin/set.ini", "/u/twticker/set.ini", "/s1/twticker/set.ini",
                                      "/s2/twticker/set.ini", "/etc/xdg/twticker/set.ini"}));
}

// The shipped settings of a /usr install are /etc's, which the default system folder already
// names: the place is tried once.
TEST(ConfigCandidatesTest, ShippedSettingsOfUsrAreTheDefaultSystemFolder) {
  const SearchCase c{"", {{"HOME", "/h"}}, {}, {}, {}};
  EXPECT_EQ(configCandidates("/usr/bin/twticker", fakeEnvironment(c)),
            (std::vector<std::string>{"/usr/bin/set.ini", "/h/.config/twticker/set.ini",
                                      "/etc/xdg/twticker/set.ini"}));
}

TEST(ShippedSettingsTest, FollowTheInstallPrefix) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"/usr/bin/twticker", "/etc/xdg/twticker/set.ini"},
      {"/usr/local/bin/twticker", "/usr/local/etc/xdg/twticker/set.ini"},
      {"/home/ann/.local/bin/twticker", "/home/ann/.local/etc/xdg/twticker/set.ini"},
      {"/tmp/unpacked/usr/bin/twticker", "/tmp/unpacked/etc/xdg/twticker/set.ini"},
      {"/bin/twticker", "/etc/xdg/twticker/set.ini"},
      {"/home/ann/busr/bin/twticker", "/home/ann/busr/etc/xdg/twticker/set.ini"},
      // A build tree or any folder that is no bin: nothing shipped.
      {"/src/build/src/app/twticker", std::nullopt},
      {"/opt/cabin/twticker", std::nullopt},
      {"twticker", std::nullopt},
      {"bin/twticker", std::nullopt},
  };
  for (const auto& [executable, expected] : cases) {
    EXPECT_EQ(shippedSettingsPath(executable), expected) << executable;
  }
}

// Runs the test from another working directory, and goes back to the one it left.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& folder)
      : m_left(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~WorkingDirectory() { std::filesystem::current_path(m_left); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path m_left;
};

struct RelativeCase {
  const char* label;
  std::map<std::string, std::string> variables;
  const char* readableThere;  // a set.ini the relative folder leads to from the working directory
  friend void PrintTo(const RelativeCase& c, std::ostream* os) { *os << c.label; }
};

class RelativeFolderTest : public ::testing::TestWithParam<RelativeCase> {};

// A relative folder leads somewhere else from every working directory: it is never searched,
// though a set.ini is really readable through it from where the ticker was started.
TEST_P(RelativeFolderTest, IsNotSearchedThoughAFileIsReadableThrough) {
  const RelativeCase& c = GetParam();
  test::TempFolder dir;
  std::filesystem::create_directories((dir.path() / c.readableThere).parent_path());
  dir.write(c.readableThere, "[All]\n");
  const WorkingDirectory inDir(dir.path());
  const ConfigEnvironment real = systemConfigEnvironment();
  ASSERT_TRUE(real.readableFile(c.readableThere));
  const SearchCase fake{"", c.variables, {}, {}, {}};
  const ConfigEnvironment environment{fakeEnvironment(fake).variable, real.readableFile};
  // Whatever the system folders hold, a file found is one named by an absolute path.
  const ConfigChoice choice = findConfig({}, "/nonexistent/bin/twticker", environment);
  EXPECT_TRUE(choice.path.empty() || choice.path.front() == '/') << choice.path;
}

INSTANTIATE_TEST_SUITE_P(
    Relative, RelativeFolderTest,
    ::testing::Values(
        RelativeCase{"ConfigDirsEntry", {{"XDG_CONFIG_DIRS", "rel"}}, "rel/twticker/set.ini"},
        RelativeCase{"Home", {{"HOME", "ann"}}, "ann/.config/twticker/set.ini"},
        RelativeCase{"ConfigHome", {{"XDG_CONFIG_HOME", "cfg"}}, "cfg/twticker/set.ini"}),
    [](const auto& info) { return std::string(info.param.label); });

// The real file system: a folder is no file, an existing file is, a missing one is not.
TEST(SystemConfigEnvironmentTest, ReadableFileIsARegularFileThatOpens) {
  test::TempFolder dir;
  const std::string file = (dir.path() / "set.ini").string();
  dir.write("set.ini", "[All]\n");
  const ConfigEnvironment environment = systemConfigEnvironment();
  EXPECT_TRUE(environment.readableFile(file));
  EXPECT_FALSE(environment.readableFile(dir.path().string()));
  EXPECT_FALSE(environment.readableFile((dir.path() / "none.ini").string()));
}

}  // namespace
}  // namespace twticker
