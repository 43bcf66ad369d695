// set.ini: the profile reader's rules, the settings taken from it and the file's location.
#include "core/profile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "test_files.h"

namespace twticker {
namespace {

using namespace std::string_literals;

std::string read(std::string_view text, std::string_view section, std::string_view key,
                 std::string_view fallback = " ") {
  return Profile::parse(text).readString(section, key, fallback);
}

struct ReadCase {
  const char* label;
  std::string text;
  std::string section;
  std::string key;
  std::string expected;
  friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << test::printable(c.label); }
};

class ProfileReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileReadTest, ReadsWithTheDefaultOneBlank) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(read(c.text, c.section, c.key), c.expected) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProfileReadTest,
    ::testing::Values(
        ReadCase{"plain", "[All]\r\n1=2330\r\n", "All", "1", "2330"},
        ReadCase{"section in lower case", "[all]\r\n1=2330\r\n", "All", "1", "2330"},
        ReadCase{"section in upper case", "[ALL]\r\n1=2330\r\n", "All", "1", "2330"},
        ReadCase{"asked in another case", "[All]\r\n1=2330\r\n", "aLL", "1", "2330"},
        ReadCase{"key case", "[Server]\r\nHOST=q.example\r\n", "Server", "Host", "q.example"},
        ReadCase{"blanks around key and value", "[All]\r\n 3 =  2303  \r\n", "All", "3", "2303"},
        ReadCase{"tabs around key and value", "[All]\r\n\t3\t=\t2303\t\r\n", "All", "3", "2303"},
        ReadCase{"blanks around the section name", "[  All\t]\r\n1=2330\r\n", "All", "1", "2330"},
        ReadCase{"blanks before the header", "  [All]\r\n1=2330\r\n", "All", "1", "2330"},
        ReadCase{"text after the header", "[All] ; codes\r\n1=2330\r\n", "All", "1", "2330"},
        ReadCase{"blanks inside the value kept", "[All]\r\n1=23 30\r\n", "All", "1", "23 30"},
        ReadCase{"empty value", "[All]\r\n4=\r\n", "All", "4", ""},
        ReadCase{"blank value", "[All]\r\n4=   \r\n", "All", "4", ""},
        ReadCase{"missing key", "[All]\r\n1=2330\r\n", "All", "2", ""},
        ReadCase{"missing section", "[Other]\r\n1=2330\r\n", "All", "1", ""},
        ReadCase{"key of another section", "[All]\r\n[Other]\r\n1=2330\r\n", "All", "1", ""},
        ReadCase{"empty text", "", "All", "1", ""},
        ReadCase{"LF line ends", "[All]\n1=2330\n2=2002\n", "All", "2", "2002"},
        ReadCase{"CR line ends", "[All]\r1=2330\r2=2002\r", "All", "2", "2002"},
        ReadCase{"no line end at the end", "[All]\r\n1=2330", "All", "1", "2330"},
        ReadCase{"mixed line ends", "[All]\n1=2330\r\n2=2002\n", "All", "1", "2330"},
        ReadCase{"UTF-8 BOM at the start", "\xEF\xBB\xBF[All]\r\n1=2330\r\n", "All", "1", "2330"},
        ReadCase{"BOM elsewhere is part of the key",
                 "[All]\r\n\xEF\xBB\xBF"
                 "1=2330\r\n",
                 "All", "1", ""},
        ReadCase{"first key wins", "[All]\r\n1=2330\r\n1=2002\r\n", "All", "1", "2330"},
        ReadCase{"first key wins whatever its case", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "1"},
        ReadCase{"repeated section continues", "[All]\r\n1=2330\r\n[X]\r\n[all]\r\n2=2002\r\n",
                 "All", "2", "2002"},
        ReadCase{"repeated section: first key still wins",
                 "[All]\r\n1=2330\r\n[X]\r\n[all]\r\n1=9999\r\n", "All", "1", "2330"},
        ReadCase{"line without '=' ignored", "[All]\r\n2330\r\n1=2002\r\n", "All", "2330", ""},
        ReadCase{"line without '=' does not hide the key", "[All]\r\n1\r\n1=2002\r\n", "All", "1",
                 "2002"},
        ReadCase{"keys before any section ignored", "1=2330\r\n[All]\r\n", "All", "1", ""},
        ReadCase{"value holding '='", "[All]\r\n1=a=b\r\n", "All", "1", "a=b"},
        ReadCase{"comment line is no key", "[All]\r\n;1=2330\r\n", "All", "1", ""},
        ReadCase{"Big5 value unchanged", "[All]\r\n1=\xA5\x78\xBF\x6E\r\n", "All", "1",
                 "\xA5\x78\xBF\x6E"},
        ReadCase{"Big5 bytes not case-folded", "[All]\r\n1=\xA4\x41\r\n", "All", "1", "\xA4\x41"},
        ReadCase{"double quotes stripped", "[All]\r\n1=\"2330\"\r\n", "All", "1", "2330"},
        ReadCase{"single quotes stripped", "[All]\r\n1='2330'\r\n", "All", "1", "2330"},
        ReadCase{"quotes after blanks stripped", "[All]\r\n1=  \"2330\"  \r\n", "All", "1", "2330"},
        ReadCase{"empty quoted value", "[All]\r\n1=\"\"\r\n", "All", "1", ""},
        ReadCase{"opening quote alone kept", "[All]\r\n1=\"2330\r\n", "All", "1", "\"2330"},
        ReadCase{"closing quote alone kept", "[All]\r\n1=2330\"\r\n", "All", "1", "2330\""},
        ReadCase{"unlike quotes kept", "[All]\r\n1=\"2330'\r\n", "All", "1", "\"2330'"},
        ReadCase{"one quote character kept", "[All]\r\n1=\"\r\n", "All", "1", "\""},
        ReadCase{"inner quotes kept", "[All]\r\n1=a\"b\"c\r\n", "All", "1", "a\"b\"c"},
        ReadCase{"blanks inside quotes: trailing ones removed", "[All]\r\n1=\" 23 \"\r\n", "All",
                 "1", " 23"}));

TEST(ProfileTest, DefaultIsReturnedWithoutItsTrailingBlanks) {
  EXPECT_EQ(read("", "All", "1", " "), "");
  EXPECT_EQ(read("", "All", "1", "x"), "x");
  EXPECT_EQ(read("", "All", "1", "one two  "), "one two");
  EXPECT_EQ(read("", "All", "1", "  lead"), "  lead");
  EXPECT_EQ(read("[All]\r\n1=2330\r\n", "All", "1", "x"), "2330");
}

TEST(ProfileTest, EmptyKeyNameGivesTheDefault) {
  EXPECT_EQ(read("[All]\r\n=2330\r\n", "All", "", "d"), "d");
}

TEST(ProfileTest, ValuesAreCutTo2047Bytes) {
  const std::string value(3000, '7');
  const std::string text = "[All]\r\n1=" + value + "\r\n2=2002\r\n";
  EXPECT_EQ(read(text, "All", "1"), value.substr(0, kMaxProfileValue));
  EXPECT_EQ(read(text, "All", "1").size(), 2047u);
  EXPECT_EQ(read(text, "All", "2"), "2002");
  const std::string exact(2047, 'a');
  EXPECT_EQ(read("[All]\r\n1=" + exact + "\r\n", "All", "1"), exact);
  EXPECT_EQ(read("[All]\r\n1=" + exact + "b\r\n", "All", "1"), exact);
}

TEST(ProfileTest, ACutEndingInBlanksLosesThem) {
  const std::string value = std::string(2045, 'a') + "  tail";
  EXPECT_EQ(read("[All]\r\n1=" + value + "\r\n", "All", "1"), std::string(2045, 'a'));
}

TEST(ProfileFileTest, LoadsAFileWrittenToATemporaryFolder) {
  test::TempFolder dir;
  const std::string path =
      dir.write("set.ini",
                "\xEF\xBB\xBF; twticker\r\n[all]\r\n1=2330\r\n 2 = 2002 \r\n3=2303\r\n4=\r\n"
                "5=2412\r\n[Server]\r\nHost = 127.0.0.1:8080\r\n");
  const Profile profile = Profile::load(path);
  EXPECT_EQ(profile.readString("All", "1", " "), "2330");
  EXPECT_EQ(profile.readString("All", "2", " "), "2002");
  EXPECT_EQ(profile.readString("All", "4", " "), "");
  EXPECT_EQ(profile.readString("Server", "Host", " "), "127.0.0.1:8080");
}

TEST(ProfileFileTest, LongValueInAFileIsCut) {
  test::TempFolder dir;
  const std::string path = dir.write("set.ini", "[All]\n1=" + std::string(3000, 'x') + "\n");
  EXPECT_EQ(Profile::load(path).readString("All", "1", " "), std::string(2047, 'x'));
}

TEST(ProfileFileTest, OnlyTheFirstMebibyteOfAHugeFileIsRead) {
  test::TempFolder dir;
  const std::string head = "[All]\n1=2330\n;";
  const std::string padding(kMaxProfileFile - head.size() - 1, 'x');
  const std::string path =
      dir.write("set.ini", head + padding + "\n2=2002\n" + std::string(1 << 20, ';'));
  const Profile profile = Profile::load(path);
  EXPECT_EQ(profile.readString("All", "1", " "), "2330");
  // Key 2 starts exactly one byte past the limit.
  EXPECT_EQ(profile.readString("All", "2", " "), "");
}

TEST(ProfileFileTest, MissingFileGivesAnEmptyProfile) {
  test::TempFolder dir;
  const Profile profile = Profile::load((dir.path() / "set.ini").string());
  EXPECT_EQ(profile.readString("All", "1", " "), "");
  EXPECT_EQ(profile.readString("All", "1", "d"), "d");
}

TEST(ProfileFileTest, DirectoryInPlaceOfTheFileGivesAnEmptyProfile) {
  test::TempFolder dir;
  std::filesystem::create_directory(dir.path() / "set.ini");
  EXPECT_EQ(Profile::load((dir.path() / "set.ini").string()).readString("All", "1", " "), "");
}

// Key "1" of section "All" as the reader finds it in `path`, read as an ordinary user: root reads
// files of mode 000, so as root the read runs in a child process that has given up root first.
std::string readAsUser(const std::string& path) {
  if (geteuid() != 0) return Profile::load(path).readString("All", "1", " ");
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    constexpr uid_t kNobody = 65534;
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    const std::string code = Profile::load(path).readString("All", "1", " ");
    const bool written = ::write(pipeFds[1], code.data(), code.size()) == ssize_t(code.size());
    _exit(written ? 0 : 3);
  }
  close(pipeFds[1]);
  std::string code;
  char buffer[64];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    code.append(buffer, size_t(n));
  close(pipeFds[0]);
  int status = -1;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? code : "child failed";
}

TEST(ProfileFileTest, UnreadableFileGivesAnEmptyProfile) {
  test::TempFolder dir;
  // The folder stays open to everyone: only the file's own mode keeps it from being read.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  const std::string path = dir.write("set.ini", "[All]\r\n1=2330\r\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  ASSERT_EQ(readAsUser(path), "2330");
  std::filesystem::permissions(path, std::filesystem::perms::none);
  EXPECT_EQ(readAsUser(path), "");
}

TEST(ReadSettingsTest, KeysOneToFiveInOrderAndTheServer) {
  const Profile profile = Profile::parse(
      "[All]\r\n5=2412\r\n1=2330\r\n3=2303\r\n2=2002\r\n4=2317\r\n"
      "[Server]\r\nHost=quotes.example.com\r\n");
  const TickerSettings settings = readSettings(profile);
  EXPECT_EQ(settings.codes[0], "2330");
  EXPECT_EQ(settings.codes[1], "2002");
  EXPECT_EQ(settings.codes[2], "2303");
  EXPECT_EQ(settings.codes[3], "2317");
  EXPECT_EQ(settings.codes[4], "2412");  // key "5" feeds Edit6, the fifth code
  ASSERT_TRUE(settings.server.has_value());
  EXPECT_EQ(*settings.server, (ServerAddress{"quotes.example.com", 80}));
}

// The set.ini an installation ships: five codes, the relay on this computer, coloured lines.
TEST(ReadSettingsTest, ShippedSettingsAskTheLocalRelay) {
  const TickerSettings settings =
      readSettings(Profile::load(std::string(TWTICKER_SOURCE_DIR) + "/resources/set.ini"));
  EXPECT_EQ(settings.codes, (std::array<std::string, 5>{"2330", "2317", "2454", "2303", "0050"}));
  ASSERT_TRUE(settings.server.has_value());
  EXPECT_EQ(*settings.server, (ServerAddress{"127.0.0.1", 8190}));
  EXPECT_TRUE(settings.colours);
  EXPECT_FALSE(settings.errorBoxes) << "a failure shows on its line, not in a box";
}

TEST(ReadSettingsTest, MissingKeysGiveEmptyCodesAndNoServer) {
  const TickerSettings settings = readSettings(Profile::parse("[All]\r\n2=2002\r\n4=\r\n"));
  EXPECT_EQ(settings.codes[0], "");
  EXPECT_EQ(settings.codes[1], "2002");
  EXPECT_EQ(settings.codes[3], "");
  EXPECT_EQ(settings.codes[4], "");
  EXPECT_EQ(settings.server, std::nullopt);
}

TEST(ReadSettingsTest, EmptyProfileGivesNothing) {
  const TickerSettings settings = readSettings(Profile{});
  for (const std::string& code : settings.codes) EXPECT_EQ(code, "");
  EXPECT_EQ(settings.server, std::nullopt);
}

TEST(ReadSettingsTest, ColoursOnlyWithColorsSetToOne) {
  EXPECT_TRUE(readSettings(Profile::parse("[display]\ncolors = 1 \n")).colours);
  EXPECT_FALSE(readSettings(Profile::parse("[Display]\nColors=0\n")).colours);
  EXPECT_FALSE(readSettings(Profile::parse("[Display]\nColors=yes\n")).colours);
  EXPECT_FALSE(readSettings(Profile::parse("[All]\nColors=1\n")).colours);
  EXPECT_FALSE(readSettings(Profile{}).colours);
}

// The boxes stay unless the key turns them off: a set.ini without it behaves as it always did.
TEST(ReadSettingsTest, ErrorBoxesOffOnlyWithErrorBoxesSetToZero) {
  EXPECT_FALSE(readSettings(Profile::parse("[display]\nerrorboxes = 0 \n")).errorBoxes);
  EXPECT_TRUE(readSettings(Profile::parse("[Display]\nErrorBoxes=1\n")).errorBoxes);
  EXPECT_TRUE(readSettings(Profile::parse("[Display]\nErrorBoxes=no\n")).errorBoxes);
  EXPECT_TRUE(readSettings(Profile::parse("[Display]\nErrorBoxes=\n")).errorBoxes);
  EXPECT_TRUE(readSettings(Profile::parse("[All]\nErrorBoxes=0\n")).errorBoxes);
  EXPECT_TRUE(readSettings(Profile{}).errorBoxes);
}

TEST(ReadSettingsTest, UnusableHostGivesNoServer) {
  EXPECT_EQ(readSettings(Profile::parse("[Server]\nHost=a b\n")).server, std::nullopt);
  EXPECT_EQ(readSettings(Profile::parse("[Server]\nHost=host:0\n")).server, std::nullopt);
}

struct HostCase {
  const char* value;
  std::optional<ServerAddress> expected;
  friend void PrintTo(const HostCase& c, std::ostream* os) { *os << test::printable(c.value); }
};

class ParseHostSettingTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(ParseHostSettingTest, HostOrHostAndPort) {
  const HostCase& c = GetParam();
  EXPECT_EQ(parseHostSetting(c.value), c.expected) << '"' << c.value << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseHostSettingTest,
    ::testing::Values(
        HostCase{"quotes.example.com", ServerAddress{"quotes.example.com", 80}},
        HostCase{"localhost", ServerAddress{"localhost", 80}},
        HostCase{"127.0.0.1:8080", ServerAddress{"127.0.0.1", 8080}},
        HostCase{"localhost:1", ServerAddress{"localhost", 1}},
        HostCase{"localhost:65535", ServerAddress{"localhost", 65535}},
        HostCase{"localhost:080", ServerAddress{"localhost", 80}},
        HostCase{"Quotes-1.Example_2.TW:80", ServerAddress{"Quotes-1.Example_2.TW", 80}},
        HostCase{"", std::nullopt}, HostCase{":80", std::nullopt},
        HostCase{"localhost:", std::nullopt}, HostCase{"localhost:0", std::nullopt},
        HostCase{"localhost:65536", std::nullopt}, HostCase{"localhost:99999", std::nullopt},
        HostCase{"localhost:123456", std::nullopt}, HostCase{"localhost:000000080", std::nullopt},
        HostCase{"localhost:8o", std::nullopt}, HostCase{"localhost:+80", std::nullopt},
        HostCase{"localhost:-1", std::nullopt}, HostCase{"localhost:80:81", std::nullopt},
        HostCase{"localhost: 80", std::nullopt}, HostCase{"local host", std::nullopt},
        HostCase{" localhost", std::nullopt}, HostCase{"localhost ", std::nullopt},
        HostCase{"localhost\t", std::nullopt}, HostCase{"localhost\r\nX: y", std::nullopt},
        HostCase{"local\x01host", std::nullopt}, HostCase{"local\x7Fhost", std::nullopt},
        HostCase{"localhost/q", std::nullopt}, HostCase{"http://localhost", std::nullopt},
        HostCase{"user@localhost", std::nullopt}, HostCase{"localhost?x", std::nullopt},
        HostCase{"localhost#x", std::nullopt}, HostCase{"local\\host", std::nullopt},
        HostCase{"[::1]:8080", std::nullopt}, HostCase{"::1", std::nullopt}));

TEST(ProfileEntriesTest, KeysAsWrittenInOrderFirstOccurrenceWithValuesAsRead) {
  const Profile profile = Profile::parse(
      "[Alerts]\r\n2330 = ,1100 \r\n Move=\"5\"\r\n=9\r\nmove=6\r\n[Other]\r\n2303=1,\r\n"
      "[ALERTS]\r\n00632R=1,2\r\n");
  using Entries = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(profile.entries("alerts"),
            (Entries{{"2330", ",1100"}, {"Move", "5"}, {"00632R", "1,2"}}));
  EXPECT_TRUE(profile.entries("Missing").empty());
}

TEST(ProfileEntriesTest, ASectionIsThereEvenWithoutKeys) {
  EXPECT_TRUE(Profile::parse("[Alerts]\n").hasSection("alerts"));
  EXPECT_TRUE(Profile::parse("[All]\n1=2330\n[ Alerts ]").hasSection("Alerts"));
  EXPECT_FALSE(Profile::parse("[All]\nAlerts=1\n").hasSection("Alerts"));
  EXPECT_FALSE(Profile::parse("[Alerts\n").hasSection("Alerts"));
}

TEST(SettingsPathForTest, DirectoryOfTheExecutableAndSetIni) {
  EXPECT_EQ(settingsPathFor("/opt/twticker/bin/twticker"), "/opt/twticker/bin/set.ini");
  EXPECT_EQ(settingsPathFor("/twticker"), "/set.ini");
  EXPECT_EQ(settingsPathFor("./twticker"), "./set.ini");
  EXPECT_EQ(settingsPathFor("/a.b/c/"), "/a.b/c/set.ini");
  EXPECT_EQ(settingsPathFor("twticker"), "set.ini");
  EXPECT_EQ(settingsPathFor(""), "set.ini");
}

}  // namespace
}  // namespace twticker
