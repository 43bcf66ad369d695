// The settings while the ticker runs: the settings window opened from the tray menu and the
// window's context menu, its form saved into the user's set.ini and applied at once, and the
// file watched so that edits made elsewhere are applied too.
#pragma once

#include <sys/types.h>
#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "core/config_search.h"
#include "core/line_writer.h"
#include "core/settings_form.h"
#include "ui/settings_window.h"

class QAction;

namespace twticker {

class HandlerGuard;
class Ticker;

struct SettingsKeeperOptions {
  std::string settingsPath;    // the set.ini in use; empty: none was found
  std::string executablePath;  // where the search for set.ini starts
  std::string autostartEntry;  // the Start at login entry; empty: no such switch
  ConfigEnvironment environment = systemConfigEnvironment();
  // Why a changed file could not be read, once per problem.
  LineWriter lineWriter;
  int reloadDelay = 200;  // ms after the last change on disk before the file is read again
};

// A watched file or folder, so that a new one in its place is told from it.
struct WatchedIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const WatchedIdentity&, const WatchedIdentity&) = default;
};

class SettingsKeeper : public QObject {
  Q_OBJECT
 public:
  // Adds "設定…" to the tray menu (when `ticker` has a tray) and to its window's context menu;
  // saved or changed settings go to `ticker`.
  SettingsKeeper(HandlerGuard& guard, Ticker& ticker, SettingsKeeperOptions options);
  ~SettingsKeeper() override;

  // Opens the settings window, or brings the open one to the front.
  void openSettingsWindow();
  SettingsWindow* settingsWindow() const { return m_settingsWindow; }
  QAction* contextMenuAction() const { return m_contextAction; }

  // Writes the form into the user's set.ini and applies it; returns why it could not, and then
  // the file and the settings in force are as they were.
  std::optional<std::string> save(const SettingsForm& form, std::optional<bool> startAtLogin);

  const std::string& settingsPath() const { return m_options.settingsPath; }

 private:
  // The text a save edits, from the file in use; else why there is none to edit.
  std::optional<std::string> readSaveBase(std::string& base) const;
  // Watches set.ini, its folder and the closest folder above that is there; true when the file
  // or the folder is another than the one watched before (or newly there, or gone).
  bool watch();
  // Watches `path` while it is a file or folder of `kind`, again whenever another takes its
  // place; true when it did.
  bool watchAt(const QString& path, mode_t kind, std::optional<WatchedIdentity>& watched);
  void watchAncestor(const QString& ancestor);
  void onDiskChanged(const QString& path);
  void reload();
  void apply(const std::string& text);
  std::optional<std::string> setStartAtLogin(bool on);

  HandlerGuard& m_guard;
  Ticker& m_ticker;
  SettingsKeeperOptions m_options;
  QAction* m_contextAction = nullptr;
  QPointer<SettingsWindow> m_settingsWindow;
  SettingsForm m_shownForm;   // what the open settings window started from
  std::string m_appliedText;  // the text whose settings are in force
  std::string m_lastProblem;  // the read problem told last; empty after a good read
  QFileSystemWatcher m_watcher;
  std::optional<WatchedIdentity> m_watchedFolder;
  std::optional<WatchedIdentity> m_watchedFile;
  QString m_watchedAncestor;  // the closest folder above set.ini's that is there; empty: none
  QTimer m_reloadTimer;
};

}  // namespace twticker
