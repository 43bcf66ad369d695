// The settings while the ticker runs: opened, saved, applied, and watched on disk.
#include "app/settings_keeper.h"

#include <sys/stat.h>
#include <QAction>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include "app/ticker.h"
#include "core/alert_settings.h"
#include "core/autostart.h"
#include "core/profile.h"
#include "core/settings_file.h"
#include "platform/handler_guard.h"
#include "platform/tray_icon.h"

namespace twticker {

SettingsKeeper::SettingsKeeper(HandlerGuard& guard, Ticker& ticker, SettingsKeeperOptions options)
    : m_guard(guard), m_ticker(ticker), m_options(std::move(options)) {
  if (!m_options.lineWriter) m_options.lineWriter = &writeStderrLine;
  if (!m_options.settingsPath.empty()) {
    m_appliedText = readSettingsFile(m_options.settingsPath).text.value_or(std::string());
  }
  TickerWindow& window = m_ticker.window();
  m_contextAction = new QAction(tr("Settings…"), &window);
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
          [this] { m_guard.guarded([this] { reload(); }); });
  connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &SettingsKeeper::onDiskChanged);
  connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SettingsKeeper::onDiskChanged);
  watch();
}

SettingsKeeper::~SettingsKeeper() { delete m_settingsWindow.data(); }

void SettingsKeeper::openSettingsWindow() {
  m_guard.guarded([this] {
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
        m_guard, m_shownForm, startAtLogin,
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
    if (auto problem = readSaveBase(base)) return problem;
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
  m_options.settingsPath = *target;
  // The file made or put back by this save is watched from now on.
  watch();
  m_lastProblem.clear();
  apply(text);
  m_shownForm = form;
  return std::nullopt;
}

std::optional<std::string> SettingsKeeper::readSaveBase(std::string& base) const {
  FileRead read = readSettingsFile(m_options.settingsPath);
  if (read.missing) {
    // Deleted while the ticker runs: written anew from the settings in force.
    base = m_appliedText;
    return std::nullopt;
  }
  if (!read.text) return read.problem;
  // Only the whole file may be edited: a save of what was read would cut off the rest.
  if (read.cut) {
    return m_options.settingsPath + ": larger than the " + std::to_string(kMaxProfileFile) +
           " bytes that are read of it; not saved, so that nothing past them is lost";
  }
  base = std::move(*read.text);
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

namespace {

// The file or folder at `path` when it is of `kind` (S_IFREG, S_IFDIR), through any symbolic link
// as the watch goes; none otherwise.
std::optional<WatchedIdentity> identityOf(const QString& path, mode_t kind) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
  if ((info.st_mode & S_IFMT) != kind) return std::nullopt;
  return WatchedIdentity{info.st_dev, info.st_ino};
}

// The closest folder above `path` that is there; "/" at the end of the climb.
QString nearestFolderAbove(const QString& path) {
  QString place = QFileInfo(path).absolutePath();
  while (!QFileInfo(place).isDir() && place != QFileInfo(place).absolutePath()) {
    place = QFileInfo(place).absolutePath();
  }
  return place;
}

}  // namespace

bool SettingsKeeper::watch() {
  if (m_options.settingsPath.empty()) return false;
  const QString file = QString::fromStdString(m_options.settingsPath);
  // The folder too: an editor's save renames another file over this one, and the watch on the
  // old file goes with it.
  const QString folder = QFileInfo(file).absolutePath();
  bool renewed = watchAt(folder, S_IFDIR, m_watchedFolder);
  // And the closest folder above it that is there: a watch never tells that the folder itself
  // was renamed away, nor that another was made in its place.
  const QString above = nearestFolderAbove(folder);
  watchAncestor(above == folder ? QString() : above);
  // The file itself: a write in place changes nothing in the folder.
  renewed = watchAt(file, S_IFREG, m_watchedFile) || renewed;
  return renewed;
}

bool SettingsKeeper::watchAt(const QString& path, mode_t kind,
                             std::optional<WatchedIdentity>& watched) {
  const std::optional<WatchedIdentity> now = identityOf(path, kind);
  const bool listed = m_watcher.files().contains(path) || m_watcher.directories().contains(path);
  if (now == watched && listed == now.has_value()) return false;
  // Another file or folder in the same place (a folder renamed away and made anew, a file
  // renamed over): the old watch follows the old one, so it goes and the new one is watched.
  if (listed) m_watcher.removePath(path);
  const bool renewed = now != watched;
  watched = now;
  if (now && !m_watcher.addPath(path)) watched.reset();
  return renewed;
}

void SettingsKeeper::watchAncestor(const QString& ancestor) {
  if (ancestor != m_watchedAncestor && !m_watchedAncestor.isEmpty()) {
    m_watcher.removePath(m_watchedAncestor);
  }
  m_watchedAncestor = ancestor;
  if (!ancestor.isEmpty() && !m_watcher.directories().contains(ancestor)) {
    m_watcher.addPath(ancestor);
  }
}

void SettingsKeeper::onDiskChanged(const QString& path) {
  m_guard.guarded([this, &path] {
    // Above the folder, only a change of the folder or the file itself counts: the others that
    // share that folder (all of ~/.config) are no reason to read set.ini again.
    if (watch() || path != m_watchedAncestor) m_reloadTimer.start();
  });
}

void SettingsKeeper::reload() {
  watch();
  const FileRead read = readSettingsFile(m_options.settingsPath);
  if (!read.text) {
    // Told once, however often the file changes while it stays unreadable.
    if (read.problem != m_lastProblem) {
      m_options.lineWriter("set.ini not read again, the settings in force stay: " + read.problem);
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
  for (const std::string& message : alerts.messages) m_options.lineWriter(message);
  for (const std::string& message : readHoldings(profile).messages) m_options.lineWriter(message);
  m_ticker.applySettings(readSettings(profile), std::move(alerts.settings));
  m_appliedText = text;
}

}  // namespace twticker
