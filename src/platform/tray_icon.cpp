// The tray presence: the application icon in the notification area, minimise to it and double
// click to come back; a menu to show, start at login or quit, and a tooltip with the caption.
#include "platform/tray_icon.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "core/autostart.h"
#include "platform/handler_guard.h"

namespace twticker {

TrayIcon::TrayIcon(HandlerGuard& guard, QWidget& window, const QIcon& icon)
    : m_guard(guard), m_window(window), m_icon(icon) {
  connect(&m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::iconActivated);
  m_showAction = m_menu.addAction(tr("Show"));
  m_settingsAction = m_menu.addAction(tr("Settings…"));
  m_quitAction = m_menu.addAction(tr("Quit"));
  connect(m_showAction, &QAction::triggered, this,
          [this] { m_guard.guarded([this] { restore(); }); });
  connect(m_quitAction, &QAction::triggered, this, &TrayIcon::quitRequested);
  m_menu.setAccessibleName(tr("Tray menu"));
  m_icon.setContextMenu(&m_menu);
  updateToolTip();
  m_window.installEventFilter(this);
  // Shown even with no notification area yet: Qt embeds the icon as soon as a tray host comes up.
  m_icon.show();
}

TrayIcon::~TrayIcon() {
  m_window.removeEventFilter(this);
  m_icon.hide();
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
  // Minimised to the tray only while there is a tray to come back from: Linux desktops may have
  // no notification area, and a window hidden without one could never be brought back. Without
  // a tray, minimising works as the desktop does it.
  if (watched == &m_window && event->type() == QEvent::WindowStateChange &&
      m_window.isMinimized() && m_trayAvailable()) {
    // Hidden once the state change has been handled, so the desktop sees the minimise complete.
    QTimer::singleShot(0, this, &TrayIcon::hideMinimised);
  }
  // The index in the caption stays readable while the window is hidden.
  if (watched == &m_window && event->type() == QEvent::WindowTitleChange) updateToolTip();
  return QObject::eventFilter(watched, event);
}

bool TrayIcon::showMessage(const QString& title, const QString& message) {
  if (!m_trayAvailable() || !QSystemTrayIcon::supportsMessages()) return false;
  m_icon.showMessage(title, message, m_icon.icon());
  return true;
}

void TrayIcon::hideMinimised() {
  // Hiding also takes the window's taskbar button away.
  if (m_window.isMinimized()) m_window.hide();
}

void TrayIcon::iconActivated(QSystemTrayIcon::ActivationReason reason) {
  // A double click arrives as Trigger and then DoubleClick: only the second one restores; single,
  // right and middle clicks do nothing.
  if (reason == QSystemTrayIcon::DoubleClick) restore();
}

void TrayIcon::setMarketWords(const QString& words) {
  if (words == m_marketWords) return;
  m_marketWords = words;
  updateToolTip();
}

void TrayIcon::setHoldingTotals(const QString& words) {
  if (words == m_holdingTotals) return;
  m_holdingTotals = words;
  updateToolTip();
}

void TrayIcon::setNotice(const QString& notice) {
  if (notice == m_notice) return;
  m_notice = notice;
  updateToolTip();
}

void TrayIcon::updateToolTip() {
  QString tip = m_guard.applicationTitleText() + u'\n' + m_window.windowTitle();
  if (!m_marketWords.isEmpty()) tip += u' ' + m_marketWords;
  if (!m_holdingTotals.isEmpty()) tip += u'\n' + m_holdingTotals;
  if (!m_notice.isEmpty()) tip += u'\n' + m_notice;
  m_icon.setToolTip(tip);
}

void TrayIcon::offerStartAtLogin(std::string entryPath, std::string executablePath) {
  m_autostartEntry = std::move(entryPath);
  m_executablePath = std::move(executablePath);
  if (!m_startAtLoginAction) {
    m_startAtLoginAction = new QAction(tr("Start at login"), &m_menu);
    m_startAtLoginAction->setCheckable(true);
    m_menu.insertAction(m_quitAction, m_startAtLoginAction);
    connect(m_startAtLoginAction, &QAction::triggered, this,
            [this](bool on) { m_guard.guarded([this, on] { setStartAtLogin(on); }); });
  }
  m_startAtLoginAction->setChecked(autostartEnabled(m_autostartEntry));
}

void TrayIcon::setStartAtLogin(bool on) {
  struct ShowWhatIsThere {
    TrayIcon& tray;
    ~ShowWhatIsThere() {
      tray.m_startAtLoginAction->setChecked(autostartEnabled(tray.m_autostartEntry));
    }
  } showAfterwards{*this};
  if (on) {
    writeAutostartEntry(m_autostartEntry, autostartEntryText(m_executablePath));
  } else {
    removeAutostartEntry(m_autostartEntry);
  }
}

void TrayIcon::restore() {
  // Back at its former place and size, with its taskbar button, in front.
  m_window.showNormal();
  m_window.raise();
  m_window.activateWindow();
}

}  // namespace twticker
