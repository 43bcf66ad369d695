// The tray presence: the application icon in the notification area, minimise to it and double
// click to come back.
#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>

class QWidget;

namespace twticker {

class TrayIcon : public QObject {
  Q_OBJECT
 public:
  // Shows `icon` in the tray at once, without tooltip or menu, and takes over the minimising of
  // `window`. The icon goes with this object.
  TrayIcon(QWidget& window, const QIcon& icon);
  ~TrayIcon() override;

  // Whether a notification area is there to come back from; tests replace the desktop's answer.
  void setTrayAvailable(std::function<bool()> available) { m_trayAvailable = std::move(available); }

  QSystemTrayIcon& systemTrayIcon() { return m_icon; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void iconActivated(QSystemTrayIcon::ActivationReason reason);
  void hideMinimised();
  void restore();

  QWidget& m_window;
  QSystemTrayIcon m_icon;
  std::function<bool()> m_trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable;
};

}  // namespace twticker
