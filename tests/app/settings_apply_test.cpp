// New settings in a running window: a changed code's line says 稍候 and is fetched at once, and
// nothing else restarts; a new host takes every next fetch, alerts start over; and the keeper
// that saves the settings window's form into set.ini and reads the file again when it changes.
#include <QDir>
#include <QFile>
#include <QString>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>

#include "app/settings_keeper.h"
#include "core/alert_settings.h"
#include "core/autostart.h"
#include "core/settings_file.h"
#include "platform/desktop_notifier.h"
#include "platform/tray_icon.h"
#include "servers/fake_quote_server.h"
#include "ui/holdings_table.h"
#include "ui/quote_line.h"
#include "ui/window_fixture.h"

namespace twticker::test {
namespace {

const QByteArray kTsmcLine =
    "\xA5\x78\xBF\x6E\xB9\x71  595.0  \xA1\xB5"
    "15.00";

class ApplySettings : public WindowTest {
 protected:
  void SetUp() override {
    for (FakeQuoteServer* server : {&first, &second}) {
      server->route("/q/q?s=2330", Answer::response(200, readFixture("quote_2330.html")));
      server->route("/q/q?s=2002", Answer::response(200, readFixture("quote_2002.html")));
    }
    ini = "; mine\n[All]\n1=2330\n2=2330\n3=2330\n[Server]\nHost=" + host(first) + "\n";
    ticker = makeTicker(ini.c_str(), [this](TickerOptions& o) {
      o.alertNotifier = &recorder;
      o.lineWriter = [this](const std::string& line) { stderrLines.push_back(line); };
      path = o.settingsPath;
    });
    stopPollers(*ticker);
  }
  void TearDown() override { stopPollers(*ticker); }

  static std::string host(const FakeQuoteServer& server) {
    return "127.0.0.1:" + std::to_string(server.port());
  }
  void tick(int n) { emit ticker->poller(n).timer.timeout(); }
  TickerSettings settingsWith(std::size_t index, std::string code) {
    TickerSettings settings = ticker->settings();
    settings.codes.at(index) = std::move(code);
    return settings;
  }

  FakeQuoteServer first;
  FakeQuoteServer second;
  NotificationRecorder recorder;
  std::vector<std::string> stderrLines;
  std::string ini;
  std::string path;
  std::unique_ptr<TestTicker> ticker;
};

const QByteArray kWaiting = "\xB5\x79\xAD\xD4";  // 稍候

TEST_F(ApplySettings, ACodeChangedSaysSoAndIsFetchedAtOnceAndNothingElseRestarts) {
  for (int n = 1; n <= 3; ++n) tick(n);
  ticker->applySettings(settingsWith(2, "2002"), {});
  // Line 3 says it waits for its new code, whose fetch is due within moments; the other pollers
  // keep their rhythm.
  EXPECT_EQ(ticker->window().quoteLine(3)->text(), "2002  " + kWaiting);
  EXPECT_LE(ticker->poller(3).timer.interval(), 1000);
  EXPECT_EQ(ticker->poller(1).timer.interval(), 20000);
  EXPECT_EQ(ticker->poller(2).timer.interval(), 20100);
  EXPECT_EQ(ticker->configuredCodes()[2].text(), QByteArray("2002"));
  tick(3);
  EXPECT_TRUE(ticker->window().quoteLine(3)->text().startsWith("\xA4\xA4\xBF\xFB")) << "中鋼";
  EXPECT_EQ(ticker->poller(3).timer.interval(), 20200) << "its own period from then on";
  EXPECT_EQ(ticker->window().quoteLine(1)->text(), kTsmcLine);
  EXPECT_TRUE(first.requests().back().starts_with("GET /q/q?s=2002 ")) << first.requests().back();
  // An unchanged code is left alone.
  ticker->applySettings(ticker->settings(), {});
  EXPECT_EQ(ticker->poller(3).timer.interval(), 20200);
}

// The old code's fetch still waits when the code changes: its answer writes nothing, and the new
// code is asked for as soon as it has returned, by the line's own timer.
TEST_F(ApplySettings, ACodeChangedDuringItsLinesFetchWaitsForItAndNotAPeriod) {
  const std::string page = readFixture("quote_2330.html");
  first.route("/q/q?s=2330", Answer::inPieces({page.substr(0, 100), page.substr(100)}, 400));
  QTimer::singleShot(50, [this] { ticker->applySettings(settingsWith(2, "2002"), {}); });
  tick(3);  // returns after the slow answer, with the change made while it waited
  EXPECT_EQ(ticker->window().quoteLine(3)->text(), "2002  " + kWaiting)
      << "the old code's answer is not the line's any more";
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return ticker->window().quoteLine(3)->text().startsWith("\xA4\xA4\xBF\xFB"); }, 2000))
      << ticker->window().quoteLine(3)->text().toStdString();
  EXPECT_TRUE(first.requests().back().starts_with("GET /q/q?s=2002 ")) << first.requests().back();
}

TEST_F(ApplySettings, ANewHostTakesEveryNextFetch) {
  TickerSettings settings = ticker->settings();
  settings.server = parseHostSetting(host(second));
  ticker->applySettings(settings, {});
  tick(1);
  tick(7);
  EXPECT_TRUE(first.requests().empty());
  EXPECT_EQ(second.requests().size(), 2u);
  EXPECT_EQ(ticker->window().quoteLine(1)->text(), kTsmcLine);
}

TEST_F(ApplySettings, AlertsStartOverWithTheNewThresholds) {
  AlertSettings alerts;
  alerts.enabled = true;
  alerts.bands["2330"] = PriceBand{std::nullopt, 500 * kDecimalScale};
  ticker->applySettings(ticker->settings(), alerts);
  tick(1);
  tick(1);
  ASSERT_EQ(recorder.calls.size(), 1u);
  // The same thresholds again: a fresh start, so the price still beyond tells once more.
  ticker->applySettings(ticker->settings(), alerts);
  tick(1);
  EXPECT_EQ(recorder.calls.size(), 2u);
  // No [Alerts]: no alerts at all.
  ticker->applySettings(ticker->settings(), {});
  tick(1);
  EXPECT_EQ(recorder.calls.size(), 2u);
}

class Keeper : public ApplySettings {
 protected:
  void SetUp() override {
    ApplySettings::SetUp();
    SettingsKeeperOptions options;
    options.settingsPath = path;
    options.executablePath = "/usr/bin/twticker";
    options.lineWriter = [this](const std::string& line) { keeperLines.push_back(line); };
    options.reloadDelay = 10;
    keeper = std::make_unique<SettingsKeeper>(m_guard, *ticker, std::move(options));
  }
  void TearDown() override {
    keeper.reset();
    ApplySettings::TearDown();
  }
  std::string fileText() const { return readSettingsFile(path).text.value_or("(none)"); }
  // Replaces set.ini the way editors save: a new file renamed over it.
  void renameOver(const std::string& text) const {
    const std::string staged = path + ".swp";
    std::ofstream(staged, std::ios::binary) << text;
    std::filesystem::rename(staged, path);
  }

  std::vector<std::string> keeperLines;
  std::unique_ptr<SettingsKeeper> keeper;
};

TEST_F(Keeper, OpensFromTheTrayMenuAndFromTheWindowsContextMenu) {
  ASSERT_NE(ticker->trayIcon(), nullptr);
  ticker->trayIcon()->settingsAction().trigger();
  QPointer<SettingsWindow> fromTray = keeper->settingsWindow();
  ASSERT_FALSE(fromTray.isNull());
  EXPECT_EQ(fromTray->codeField(1)->text(), QStringLiteral("2330"));
  // One window at a time: the context menu's item brings the same one back.
  EXPECT_EQ(ticker->window().contextMenuPolicy(), Qt::ActionsContextMenu);
  ASSERT_TRUE(ticker->window().actions().contains(keeper->contextMenuAction()));
  keeper->contextMenuAction()->trigger();
  EXPECT_EQ(keeper->settingsWindow(), fromTray.data());
  // Closed, it goes; the next opening starts afresh.
  fromTray->reject();
  EXPECT_TRUE(QTest::qWaitFor([&] { return fromTray.isNull(); }, 1000));
  keeper->contextMenuAction()->trigger();
  EXPECT_NE(keeper->settingsWindow(), nullptr);
}

TEST_F(Keeper, SaveWritesTheUsersFileKeepingItsCommentsAndAppliesAtOnce) {
  keeper->openSettingsWindow();
  ASSERT_NE(keeper->settingsWindow(), nullptr);
  SettingsForm form = keeper->settingsWindow()->form();
  form.codes[2] = "2002";
  EXPECT_EQ(keeper->save(form, std::nullopt), std::nullopt);
  EXPECT_EQ(fileText(),
            "; mine\n[All]\n1=2330\n2=2330\n3=2002\n[Server]\nHost=" + host(first) + "\n");
  EXPECT_EQ(ticker->configuredCodes()[2].text(), QByteArray("2002"));
}

TEST_F(Keeper, HoldingsGoThroughTheWindowAndBackKeepingComments) {
  const std::string text = "; mine\n[All]\n1=2330\n[Server]\nHost=" + host(first) +
                           "\n[Holdings]\n; bought in May\n2330=2\xE5\xBC\xB5@580\n"
                           "; my broker's\nFeeDiscount=0.6\n";
  renameOver(text);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return ticker->holdings().portfolio().settings().holdings.size() == 1; }, 3000));
  EXPECT_EQ(ticker->holdings().portfolio().settings().rates.feeDiscount, 6000);
  keeper->openSettingsWindow();
  ASSERT_NE(keeper->settingsWindow(), nullptr);
  // Saved as shown: nothing changes.
  EXPECT_EQ(keeper->save(keeper->settingsWindow()->form(), std::nullopt), std::nullopt);
  EXPECT_EQ(fileText(), text);
  QTableWidget& table = *keeper->settingsWindow()->holdingsTable()->table();
  table.item(0, HoldingsTable::kCost)->setText(QStringLiteral("575.5"));
  EXPECT_EQ(keeper->save(keeper->settingsWindow()->form(), std::nullopt), std::nullopt);
  EXPECT_EQ(fileText(), "; mine\n[All]\n1=2330\n[Server]\nHost=" + host(first) +
                            "\n[Holdings]\n; bought in May\n2330=2\xE5\xBC\xB5@575.5\n"
                            "; my broker's\nFeeDiscount=0.6\n");
  EXPECT_EQ(ticker->holdings().portfolio().settings().holdings.at(0).lots.at(0).cost, 5755000);
}

TEST_F(Keeper, StartAtLoginIsTheTraysSwitch) {
  const std::string entry =
      std::filesystem::path(path).parent_path() / "autostart/twticker.desktop";
  ticker->trayIcon()->offerStartAtLogin(entry, "/usr/bin/twticker");
  SettingsKeeperOptions options;
  options.settingsPath = path;
  options.executablePath = "/usr/bin/twticker";
  options.autostartEntry = entry;
  keeper = std::make_unique<SettingsKeeper>(m_guard, *ticker, std::move(options));
  keeper->openSettingsWindow();
  ASSERT_NE(keeper->settingsWindow()->startAtLoginBox(), nullptr);
  EXPECT_FALSE(keeper->settingsWindow()->startAtLoginBox()->isChecked());
  const SettingsForm form = keeper->settingsWindow()->form();
  EXPECT_EQ(keeper->save(form, true), std::nullopt);
  EXPECT_TRUE(autostartEnabled(entry));
  EXPECT_TRUE(ticker->trayIcon()->startAtLoginAction()->isChecked());
  EXPECT_EQ(keeper->save(form, false), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_FALSE(ticker->trayIcon()->startAtLoginAction()->isChecked());
}

TEST_F(Keeper, AFailedSaveLeavesTheFileAndTheSettingsInForce) {
  keeper->openSettingsWindow();
  SettingsForm form = keeper->settingsWindow()->form();
  form.codes[0] = "2002";
  // A folder in the place of the temporary file's folder: the save cannot make it.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  const auto problem = keeper->save(form, std::nullopt);
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("Is a directory"), std::string::npos) << *problem;
  EXPECT_EQ(ticker->configuredCodes()[0].text(), QByteArray("2330"));
}

TEST_F(Keeper, AnEditorsRenameOverSaveIsAppliedWithinASecond) {
  renameOver("[All]\n1=2002\n[Server]\nHost=" + host(first) + "\n");
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticker->configuredCodes()[0].text() == "2002"; }, 1000));
  // Watched still after the rename: a second save is seen too.
  renameOver("[All]\n1=1101\n[Server]\nHost=" + host(first) + "\n");
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticker->configuredCodes()[0].text() == "1101"; }, 1000));
  EXPECT_TRUE(keeperLines.empty());
}

TEST_F(Keeper, AFileThatFailsToReadKeepsTheSettingsAndSaysWhyOnce) {
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  QTest::qWait(100);
  // Another change in the folder: still the same problem, not told again.
  std::ofstream(std::filesystem::path(path).parent_path() / "other.txt") << "x";
  QTest::qWait(100);
  ASSERT_EQ(keeperLines.size(), 1u);
  EXPECT_NE(keeperLines[0].find("Is a directory"), std::string::npos) << keeperLines[0];
  EXPECT_EQ(ticker->configuredCodes()[0].text(), QByteArray("2330"));
}

}  // namespace
}  // namespace twticker::test

namespace twticker::test {
namespace {

TEST_F(Keeper, AWriteInPlaceIsApplied) {
  // The same file written over, as `echo >>` or an editor that overwrites does: only the file's
  // own watch sees it, the folder's does not.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      << "[All]\n1=2002\n[Server]\nHost=" << host(first) << "\n";
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticker->configuredCodes()[0].text() == "2002"; }, 2000));
}

TEST_F(Keeper, AnUnchangedFileReadAgainLeavesTheAlertsGoing) {
  const std::string withAlerts = ini + "[Alerts]\n2330=,500\n";
  renameOver(withAlerts);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticker->settings().codes[1] == "2330"; }, 2000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        tick(1);
        return recorder.calls.size() == 1;
      },
      2000));
  // Touched, and written again with the same bytes: read again, nothing to apply, so the price
  // already beyond its threshold tells no second time.
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << withAlerts;
  QTest::qWait(300);
  tick(1);
  EXPECT_EQ(recorder.calls.size(), 1u);
  EXPECT_TRUE(keeperLines.empty());
}

TEST_F(Keeper, AColourChangeInTheFileReachesTheLinesAtOnce) {
  tick(1);
  const QuoteLine& line = *ticker->window().quoteLine(1);
  ASSERT_EQ(line.palette().color(QPalette::WindowText), QColor(Qt::black));
  renameOver(ini + "[Display]\nColors=1\n");
  // No tick in between: the line that stands takes the rise's colour.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return line.palette().color(QPalette::WindowText) == QuoteLine::kRiseColour; }, 2000));
}

}  // namespace
}  // namespace twticker::test
