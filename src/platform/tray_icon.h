// The tray presence: the application icon in the notification area, minimise to it and double
// click to come back; a menu to show, start at login or quit, and a tooltip with the caption.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>
#include <string>

class QWidget;

namespace twticker {

class HandlerGuard;

class TrayIcon : public QObject {
  Q_OBJECT
 public:
  // Shows `icon` in the tray at once and takes over the minimising of `window`. Its tooltip is
  // the guard's application title and the window's caption; its menu holds "Show" and "Quit",
  // whose handlers run guarded by `guard`. The icon goes with this object.
  TrayIcon(HandlerGuard& guard, QWidget& window, const QIcon& icon);
  ~TrayIcon() override;

  // Whether a notification area is there to come back from; tests replace the desktop's answer.
  void setTrayAvailable(std::function<bool()> available) { m_trayAvailable = std::move(available); }

  // Shows a message beside the icon, without taking the focus; false when there is no tray (or
  // it shows no messages), so that the caller can tell the user another way.
  bool showMessage(const QString& title, const QString& message);

  // What the market is doing ("trading", "holiday" in the user's words), after the caption in
  // the tooltip; empty: nothing.
  void setMarketWords(const QString& words);
  // The holdings' totals (today's change, unrealised), on a line of their own; empty: none.
  void setHoldingTotals(const QString& words);
  // A line of its own at the end of the tooltip ("quote-relay is not running ..."); empty: none.
  void setNotice(const QString& notice);

  QSystemTrayIcon& systemTrayIcon() { return m_icon; }
  QAction& showAction() { return *m_showAction; }
  QAction& quitAction() { return *m_quitAction; }
  // "Settings…" (設定…), after "Show": whoever owns the settings window opens it on this item's
  // trigger.
  QAction& settingsAction() { return *m_settingsAction; }

  // Adds the checkable "Start at login" before "Quit": checked while the autostart entry at
  // `entryPath` starts the program when the user logs in; checking it writes the entry with
  // `executablePath`, unchecking removes it. A failure is reported as an error, and the check
  // then shows what is really there.
  void offerStartAtLogin(std::string entryPath, std::string executablePath);
  // The item, once offered; none before.
  QAction* startAtLoginAction() { return m_startAtLoginAction; }

 signals:
  // The menu's "Quit": the window ends as its Close button ends it.
  void quitRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void iconActivated(QSystemTrayIcon::ActivationReason reason);
  void hideMinimised();
  void restore();
  void updateToolTip();
  void setStartAtLogin(bool on);

  HandlerGuard& m_guard;
  QWidget& m_window;
  QSystemTrayIcon m_icon;
  QMenu m_menu;
  QAction* m_showAction = nullptr;
  QAction* m_quitAction = nullptr;
  QAction* m_settingsAction = nullptr;
  QAction* m_startAtLoginAction = nullptr;
  QString m_marketWords;
  QString m_holdingTotals;
  QString m_notice;
  std::string m_autostartEntry;
  std::string m_executablePath;
  std::function<bool()> m_trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable;
};

}  // namespace twticker
