// set.ini edited in place: each kind of change on texts with comments, blank lines, unknown keys
// and sections, CRLF, a missing section and duplicate keys; the reader reads what was set.
#include "core/profile_edit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/profile.h"
#include "test_files.h"

namespace twticker {
namespace {

struct Edit {
  bool remove;
  std::string section, key, value;
};

struct EditCase {
  const char* label;
  std::string before;
  std::vector<Edit> edits;
  std::string after;
  friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.label; }
};

Edit set(std::string section, std::string key, std::string value) {
  return {false, std::move(section), std::move(key), std::move(value)};
}
Edit drop(std::string section, std::string key) {
  return {true, std::move(section), std::move(key), {}};
}

const std::string kCommented =
    "; my ticker\n"
    "[All]\n"
    "1=2330   \n"
    "\n"
    "; the second line\n"
    "2 = 2002\n"
    "X-Mine=keep me\n"
    "[Colours]\n"
    "Theme=dark\n";

class ProfileEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(ProfileEditTest, ChangesOnlyWhatIsAskedFor) {
  const EditCase& c = GetParam();
  ProfileText text(c.before);
  for (const Edit& edit : c.edits) {
    if (edit.remove) {
      text.remove(edit.section, edit.key);
    } else {
      text.set(edit.section, edit.key, edit.value);
    }
  }
  EXPECT_EQ(test::printable(text.text()), test::printable(c.after));
  // The reader sees every value set and no value removed.
  const Profile read = Profile::parse(text.text());
  for (const Edit& edit : c.edits) {
    EXPECT_EQ(read.readString(edit.section, edit.key, "(none)"),
              edit.remove ? "(none)" : edit.value)
        << edit.key;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProfileEditTest,
    ::testing::Values(
        EditCase{"nothing asked: every byte kept", kCommented, {}, kCommented},
        EditCase{"a value changed, comments, blanks and unknown keys kept",
                 kCommented,
                 {set("All", "1", "1101")},
                 "; my ticker\n[All]\n1=1101\n\n; the second line\n2 = 2002\nX-Mine=keep "
                 "me\n[Colours]\nTheme=dark\n"},
        EditCase{"blanks around = kept",
                 kCommented,
                 {set("all", "2", "2603")},
                 "; my ticker\n[All]\n1=2330   \n\n; the second line\n2 = 2603\nX-Mine=keep "
                 "me\n[Colours]\nTheme=dark\n"},
        EditCase{"a missing key goes after the section's last key",
                 kCommented,
                 {set("All", "3", "2303")},
                 "; my ticker\n[All]\n1=2330   \n\n; the second line\n2 = 2002\nX-Mine=keep "
                 "me\n3=2303\n[Colours]\nTheme=dark\n"},
        EditCase{"a missing section goes at the end",
                 kCommented,
                 {set("Server", "Host", "127.0.0.1:8190")},
                 kCommented + "[Server]\nHost=127.0.0.1:8190\n"},
        EditCase{"a removed key goes, its neighbours stay",
                 kCommented,
                 {drop("All", "2")},
                 "; my ticker\n[All]\n1=2330   \n\n; the second line\nX-Mine=keep "
                 "me\n[Colours]\nTheme=dark\n"},
        EditCase{"CRLF kept, and used for added lines",
                 "[All]\r\n1=2330\r\n; end\r\n",
                 {set("All", "1", "2454"), set("All", "2", "3008"), set("Display", "Colors", "1")},
                 "[All]\r\n1=2454\r\n2=3008\r\n; end\r\n[Display]\r\nColors=1\r\n"},
        EditCase{"duplicate key: the first changed, as the reader reads the first",
                 "[All]\n1=2330\n1=9999\n",
                 {set("All", "1", "2002")},
                 "[All]\n1=2002\n1=9999\n"},
        EditCase{"duplicate key removed: every one, so no later one takes over",
                 "[Alerts]\n2330=1,2\n[All]\n[Alerts]\n2330=3,4\nMove=2\n",
                 {drop("Alerts", "2330")},
                 "[Alerts]\n[All]\n[Alerts]\nMove=2\n"},
        EditCase{"repeated header: the key found in the second block",
                 "[All]\n1=2330\n[Other]\n2=x\n[ALL]\n2=2002\n",
                 {set("All", "2", "1301")},
                 "[All]\n1=2330\n[Other]\n2=x\n[ALL]\n2=1301\n"},
        EditCase{"key of the same name in another section left alone",
                 "[Other]\n1=keep\n[All]\n",
                 {set("All", "1", "2330")},
                 "[Other]\n1=keep\n[All]\n1=2330\n"},
        EditCase{"keys before any header are no keys of a section",
                 "1=top\n",
                 {set("All", "1", "2330")},
                 "1=top\n[All]\n1=2330\n"},
        EditCase{"a last line without a line end gets one",
                 "[All]\n1=2330",
                 {set("All", "2", "2002")},
                 "[All]\n1=2330\n2=2002\n"},
        EditCase{"byte-order mark kept",
                 "\xEF\xBB\xBF[All]\r\n1=2330\r\n",
                 {set("All", "1", "2891")},
                 "\xEF\xBB\xBF[All]\r\n1=2891\r\n"},
        EditCase{"empty text", "", {set("All", "1", "2330")}, "[All]\n1=2330\n"},
        EditCase{"commented-out key is no key",
                 "[All]\n;1=1111\n",
                 {set("All", "1", "2330")},
                 "[All]\n;1=1111\n1=2330\n"}));

TEST(ProfileEdit, RefusesLineBreaksThatWouldWriteAnotherSetting) {
  ProfileText text("[All]\n1=2330\n");
  EXPECT_THROW(text.set("All", "1", "2330\n[Server]"), std::invalid_argument);
  EXPECT_THROW(text.set("All", "1\r", "2330"), std::invalid_argument);
  EXPECT_EQ(text.text(), "[All]\n1=2330\n");
}

}  // namespace
}  // namespace twticker
