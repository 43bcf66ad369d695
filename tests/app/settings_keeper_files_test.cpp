// The keeper against hostile files: a set.ini larger than what is read is refused whole by a
// save, a FIFO in its place is refused and never waited on, a deleted one is written anew from
// the settings in force, a settings folder made anew is watched again, and a symlinked set.ini
// takes the save through the link.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/settings_keeper.h"
#include "core/profile.h"
#include "core/settings_file.h"
#include "servers/fake_quote_server.h"
#include "ui/window_fixture.h"

namespace twticker::test {
namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class KeeperFiles : public WindowTest {
 protected:
  void SetUp() override {
    server.route("/q/q?s=2330", Answer::response(200, readFixture("quote_2330.html")));
    folder = fs::path(m_root.path().toStdString()) / "twticker";
    fs::create_directory(folder);
    path = folder / "set.ini";
  }
  void TearDown() override {
    keeper.reset();
    if (ticker) stopPollers(*ticker);
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(server.port()); }
  std::string ini(const std::string& code) const {
    return "; mine\n[All]\n1=" + code + "\n[Server]\nHost=" + host() + "\n";
  }
  // The ticker and its keeper on `settingsPath` (set.ini itself unless a test names a link).
  void start(const std::string& settingsPath = {}) {
    const std::string inUse = settingsPath.empty() ? path.string() : settingsPath;
    ticker = makeTicker(nullptr, [&](TickerOptions& o) { o.settingsPath = inUse; });
    stopPollers(*ticker);
    SettingsKeeperOptions options;
    options.settingsPath = inUse;
    options.executablePath = "/usr/bin/twticker";
    options.lineWriter = [this](const std::string& line) { keeperLines.push_back(line); };
    options.reloadDelay = 10;
    keeper = std::make_unique<SettingsKeeper>(m_guard, *ticker, std::move(options));
  }
  // The form of the settings window just opened, with configured code `line` changed.
  SettingsForm formWithCode(std::size_t line, const std::string& code) {
    keeper->openSettingsWindow();
    SettingsForm form = keeper->settingsWindow()->form();
    form.codes.at(line) = code;
    return form;
  }
  QByteArray firstCode() const { return ticker->configuredCodes()[0].text(); }
  bool told(const std::string& words) const {
    for (const std::string& line : keeperLines) {
      if (line.find(words) != std::string::npos) return true;
    }
    return false;
  }

  QTemporaryDir m_root;
  FakeQuoteServer server;
  fs::path folder;
  fs::path path;
  std::vector<std::string> keeperLines;
  std::unique_ptr<TestTicker> ticker;
  std::unique_ptr<SettingsKeeper> keeper;
};

struct LargeFile {
  const char* label;
  std::string (*text)(const std::string& top);
};

// Settings at the top, a long comment block, a [Mine] section at the very end: 3,250,109 bytes.
std::string longCommentBlock(const std::string& top) {
  std::string text = top;
  const std::string tail = "[Mine]\nKept=yes\n";
  const std::string comment = "; " + std::string(77, '-') + "\n";
  while (text.size() + comment.size() + tail.size() <= 3250109) text += comment;
  text += std::string(3250109 - text.size() - tail.size() - 1, ';') + "\n" + tail;
  return text;
}

// 100,000 sections ahead of [All], which stands past the first MiB.
std::string manySectionsFirst(const std::string& top) {
  std::string text = top.substr(top.find("[Server]"));
  for (int i = 0; i < 100000; ++i) text += "[S" + std::to_string(i) + "]\nK=v\n";
  return text + "[All]\n1=2330\n";
}

TEST_F(KeeperFiles, ASaveRefusesAFileLargerThanWhatIsReadAndLeavesItWhole) {
  for (const LargeFile& large : {LargeFile{"a long comment block", &longCommentBlock},
                                 LargeFile{"[All] past the first MiB", &manySectionsFirst}}) {
    const std::string text = large.text(ini("2330"));
    ASSERT_GT(text.size(), kMaxProfileFile) << large.label;
    writeFile(path, text);
    start();
    const QByteArray codeInForce = firstCode();
    const auto problem = keeper->save(formWithCode(0, "2002"), std::nullopt);
    ASSERT_TRUE(problem) << large.label;
    EXPECT_NE(problem->find("larger than the 1048576 bytes"), std::string::npos) << *problem;
    EXPECT_TRUE(bytesOf(path) == text) << large.label << ": " << bytesOf(path).size() << " bytes";
    EXPECT_EQ(firstCode(), codeInForce) << large.label;
    keeper.reset();
  }
}

// Opens and closes the FIFO's writing end until stopped: a reader that waits on the FIFO is let
// go at once, so that a keeper that waits fails the test instead of hanging it.
class FifoWriter {
 public:
  explicit FifoWriter(const fs::path& fifo)
      : m_thread([this, fifo] {
          while (!m_stop) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
          }
        }) {}
  ~FifoWriter() {
    m_stop = true;
    m_thread.join();
  }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

 private:
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

TEST_F(KeeperFiles, AFifoSwappedInWhileRunningIsRefusedNeverWaitedOn) {
  writeFile(path, ini("2330"));
  start();
  fs::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const FifoWriter writer(path);
  EXPECT_TRUE(QTest::qWaitFor([&] { return told("not a regular file"); }, 3000));
  EXPECT_EQ(firstCode(), QByteArray("2330"));
  const auto problem = keeper->save(formWithCode(0, "2002"), std::nullopt);
  ASSERT_TRUE(problem);
  EXPECT_EQ(*problem, path.string() + ": not a regular file");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(firstCode(), QByteArray("2330"));
}

TEST_F(KeeperFiles, ADeletedFileIsWrittenAnewFromTheSettingsInForce) {
  writeFile(path, ini("2330"));
  start();
  fs::remove(path);
  EXPECT_TRUE(QTest::qWaitFor([&] { return told("No such file"); }, 2000));
  EXPECT_EQ(keeper->save(formWithCode(1, "2002"), std::nullopt), std::nullopt);
  EXPECT_EQ(bytesOf(path), "; mine\n[All]\n1=2330\n2=2002\n[Server]\nHost=" + host() + "\n");
  EXPECT_EQ(ticker->configuredCodes()[1].text(), QByteArray("2002"));
  // Watched again: a write in place is applied.
  writeFile(path, ini("1101"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return firstCode() == "1101"; }, 2000)) << firstCode().data();
}

TEST_F(KeeperFiles, ASettingsFolderMadeAnewIsWatchedAgain) {
  writeFile(path, ini("2330"));
  start();
  fs::rename(folder, folder.string() + ".old");
  // The folder is gone for a while before the new one comes.
  EXPECT_TRUE(QTest::qWaitFor([&] { return told("No such file"); }, 2000));
  fs::create_directory(folder);
  writeFile(path, ini("2002"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return firstCode() == "2002"; }, 2000)) << firstCode().data();
  // The new file's own watch: a write in place, which changes nothing in the folder.
  writeFile(path, ini("1101"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return firstCode() == "1101"; }, 2000)) << firstCode().data();
  // The old folder's file no longer counts.
  writeFile(folder.string() + ".old/set.ini", ini("2330"));
  QTest::qWait(100);
  EXPECT_EQ(firstCode(), QByteArray("1101"));
}

TEST_F(KeeperFiles, ASymlinkedFileIsSavedThroughToItsTarget) {
  const fs::path dotfiles = fs::path(m_root.path().toStdString()) / "dotfiles";
  fs::create_directory(dotfiles);
  writeFile(dotfiles / "set.ini", ini("2330"));
  fs::create_symlink("../dotfiles/set.ini", path);
  start();
  EXPECT_EQ(keeper->save(formWithCode(0, "2002"), std::nullopt), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(bytesOf(dotfiles / "set.ini"), ini("2002"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(dotfiles), {}), 1);
  EXPECT_EQ(firstCode(), QByteArray("2002"));
}

// No set.ini anywhere at start: the first save makes the user's, which from then on is the file
// in use, watched, and what the next save edits.
TEST_F(KeeperFiles, TheFileAFirstSaveMakesIsWatchedAndKeptByTheNextSave) {
  writeFile(path, ini("2330"));
  ticker = makeTicker(nullptr, [&](TickerOptions& o) { o.settingsPath = path.string(); });
  stopPollers(*ticker);
  const std::string config = m_root.path().toStdString() + "/config";
  SettingsKeeperOptions options;
  options.executablePath = "/usr/bin/twticker";
  options.environment.variable = [config](std::string_view name) -> std::optional<std::string> {
    if (name == "XDG_CONFIG_HOME") return config;
    return std::nullopt;
  };
  options.environment.readableFile = [](const std::string&) { return false; };
  options.reloadDelay = 10;
  keeper = std::make_unique<SettingsKeeper>(m_guard, *ticker, std::move(options));
  const fs::path made = config + "/twticker/set.ini";
  ASSERT_EQ(keeper->save(formWithCode(0, "2002"), std::nullopt), std::nullopt);
  ASSERT_TRUE(fs::exists(made));
  EXPECT_EQ(keeper->settingsPath(), made.string());
  // Edited in place by hand, with a note: applied.
  writeFile(made, "; note\n" + bytesOf(made) + "[All]\n3=1101\n");
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticker->configuredCodes()[2].text() == "1101"; }, 2000));
  // The next save edits that file: the note and the hand's code stay.
  SettingsForm form = keeper->settingsWindow()->form();
  form.codes[1] = "2330";
  ASSERT_EQ(keeper->save(form, std::nullopt), std::nullopt);
  const std::string saved = bytesOf(made);
  EXPECT_TRUE(saved.starts_with("; note\n")) << saved;
  EXPECT_NE(saved.find("3=1101"), std::string::npos) << saved;
  EXPECT_NE(saved.find("2=2330"), std::string::npos) << saved;
}

}  // namespace
}  // namespace twticker::test
