// The settings while the ticker runs: opened, saved, applied, and watched on disk.
#include "app/settings_keeper.h"

#include <QAction>
#include <QFileInfo>
#include <stdexcept>

#include "app/ticker.h"
#include "core/alert_settings.h"
#include "core/autostart.h"
#include "core/profile.h"
#include "core/settings_file.h"
#include "platform/session.h"
#include "platform/tray_icon.h"

namespace twticker {

SettingsKeeper::SettingsKeeper(Session& session, Ticker& ticker, SettingsKeeperOptions options)
    : m_session(session), m_ticker(ticker), m_options(std::move(options)) {
  if (!m_options.stderrLine) m_options.stderrLine = &writeStderrLine;
  if (!m_options.settingsPath.empty()) {
    m_appliedText = readSettingsFile(m_options.settingsPath).text.value_or(std::string());
  }
  TickerWindow& window = m_ticker.window();
  m_contextAction = new QAction(QStringLiteral("設定…"), &window);
  window.addAction(m_contextAction);
  window.setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(m_contextAction, &QAction::triggered, this, &SettingsKeeper::openSettingsWindow);
  if (TrayIcon* tray = m_ticker.trayIcon()) {
    connect(&tray->settingsAction(), &QAction::triggered, this,
            &SettingsKeeper::openSettingsWindow);
  }
  m_reloadTimer.setSingleShot(true);
  m_reloadTimer.setInterval(m_options.reloadDelay);
  connect(&m_reloadTimer, &QTimer::timeout, this,
          [this] { m_session.guarded([this] { reload(); }); });
  connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &SettingsKeeper::onDiskChanged);
  connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SettingsKeeper::onDiskChanged);
  watch();
}

SettingsKeeper::~SettingsKeeper() { delete m_settingsWindow.data(); }

void SettingsKeeper::openSettingsWindow() {
  m_session.guarded([this] {
    if (m_settingsWindow) {
      m_settingsWindow->raise();
      m_settingsWindow->activateWindow();
      return;
    }
    m_shownForm = formFromProfile(Profile::parse(m_appliedText));
    std::optional<bool> startAtLogin;
    if (!m_options.autostartEntry.empty()) {
      startAtLogin = autostartEnabled(m_options.autostartEntry);
    }
    m_settingsWindow = new SettingsWindow(
        m_session, m_shownForm, startAtLogin,
        [this](const SettingsForm& form, std::optional<bool> on) { return save(form, on); });
    // Gone once closed, however it closes: the next opening starts from the settings in force.
    connect(m_settingsWindow, &QDialog::finished, m_settingsWindow, &QObject::deleteLater);
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
  });
}

std::optional<std::string> SettingsKeeper::save(const SettingsForm& form,
                                                std::optional<bool> startAtLogin) {
  const std::optional<std::string> target =
      settingsSaveTarget(m_options.settingsPath, m_options.executablePath, m_options.environment);
  if (!target) return "no configuration folder of the user's to save set.ini in";
  std::string base;
  if (!m_options.settingsPath.empty()) {
    FileRead read = readSettingsFile(m_options.settingsPath);
    if (!read.text) return read.problem;
    base = std::move(*read.text);
  }
  std::string text;
  try {
    text = applyForm(base, m_shownForm, form);
  } catch (const std::invalid_argument& error) {
    return error.what();
  }
  if (startAtLogin && *startAtLogin != autostartEnabled(m_options.autostartEntry)) {
    if (auto problem = setStartAtLogin(*startAtLogin)) return problem;
  }
  if (auto problem = saveFileReplacing(*target, text)) return problem;
  if (*target != m_options.settingsPath) {
    m_options.settingsPath = *target;
    watch();
  }
  m_lastProblem.clear();
  apply(text);
  m_shownForm = form;
  return std::nullopt;
}

std::optional<std::string> SettingsKeeper::setStartAtLogin(bool on) {
  try {
    if (on) {
      writeAutostartEntry(m_options.autostartEntry, autostartEntryText(m_options.executablePath));
    } else {
      removeAutostartEntry(m_options.autostartEntry);
    }
  } catch (const std::exception& error) {
    return error.what();
  }
  // The tray's item shows what is there now.
  if (TrayIcon* tray = m_ticker.trayIcon(); tray && tray->startAtLoginAction()) {
    tray->offerStartAtLogin(m_options.autostartEntry, m_options.executablePath);
  }
  return std::nullopt;
}

void SettingsKeeper::watch() {
  if (m_options.settingsPath.empty()) return;
  const QString file = QString::fromStdString(m_options.settingsPath);
  // The folder too: an editor's save renames another file over this one, and the watch on the
  // old file goes with it.
  const QString folder = QFileInfo(file).absolutePath();
  if (!m_watcher.directories().contains(folder) && QFileInfo(folder).isDir()) {
    m_watcher.addPath(folder);
  }
  if (!m_watcher.files().contains(file) && QFileInfo(file).isFile()) m_watcher.addPath(file);
}

void SettingsKeeper::onDiskChanged() {
  m_session.guarded([this] {
    watch();
    m_reloadTimer.start();
  });
}

void SettingsKeeper::reload() {
  watch();
  const FileRead read = readSettingsFile(m_options.settingsPath);
  if (!read.text) {
    // Told once, however often the file changes while it stays unreadable.
    if (read.problem != m_lastProblem) {
      m_options.stderrLine("set.ini not read again, the settings in force stay: " + read.problem);
      m_lastProblem = read.problem;
    }
    return;
  }
  m_lastProblem.clear();
  if (*read.text == m_appliedText) return;
  apply(*read.text);
}

void SettingsKeeper::apply(const std::string& text) {
  const Profile profile = Profile::parse(text);
  AlertSettingsRead alerts = readAlertSettings(profile);
  for (const std::string& message : alerts.messages) m_options.stderrLine(message);
  for (const std::string& message : readHoldings(profile).messages) m_options.stderrLine(message);
  m_ticker.applySettings(readSettings(profile), std::move(alerts.settings));
  m_appliedText = text;
}

}  // namespace twticker
