// Where a price alert goes: the desktop's notification service on the session bus, else the tray
// icon's message, else one line on stderr. None of them opens a box or takes the focus.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include "core/line_writer.h"

class QDBusPendingCallWatcher;

namespace twticker {

// What the price alerts hand their notifications to; tests record them instead.
class AlertNotifier {
 public:
  virtual ~AlertNotifier() = default;
  // `summary`: the quote line as shown; `body`: which threshold it reached. Never throws.
  virtual void notify(const QString& summary, const QString& body) = 0;
};

// Writes one line, with the program's name in front, to stderr.
void writeStderrLine(const std::string& line);

class DesktopNotifier : public QObject, public AlertNotifier {
  Q_OBJECT
 public:
  // Shows the message at the tray icon; false when there is no tray to show it.
  using TrayMessage = std::function<bool(const QString& summary, const QString& body)>;

  static constexpr const char* kService = "org.freedesktop.Notifications";
  static constexpr const char* kPath = "/org/freedesktop/Notifications";
  static constexpr const char* kInterface = "org.freedesktop.Notifications";
  static constexpr const char* kAppName = "twticker";
  static constexpr const char* kIconName = "twticker";  // the installed icon theme's name
  // A service that takes longer than this to answer is taken for none: the alert then goes to
  // the tray. The bus itself gives up after 25 seconds, far too late for an alert.
  static constexpr int kDefaultReplyTimeOut = 5000;  // ms
  // Calls waiting for their answer at once; a service that answers none of them must not make
  // the waiting calls pile up, so alerts past this go straight to the tray.
  static constexpr int kMaxPendingCalls = 8;
  // The tray shows one message at a time and a new one replaces it: alerts that come together
  // (two thresholds of a line, lines polled in the same second) are shown one after the other,
  // each for this long.
  static constexpr int kDefaultTrayMessageTime = 6000;  // ms
  // Messages waiting for the tray; past this they go to stderr rather than wait for minutes.
  static constexpr std::size_t kMaxTrayQueue = 16;

  DesktopNotifier(QDBusConnection bus, TrayMessage trayMessage,
                  LineWriter lineWriter = &writeStderrLine, int replyTimeOut = kDefaultReplyTimeOut,
                  int trayMessageTime = kDefaultTrayMessageTime);

  // Sends the Notify call and returns at once; the answer comes back through the event loop.
  void notify(const QString& summary, const QString& body) override;

  int pendingCalls() const { return m_pendingCalls; }

 private:
  void callFinished(QDBusPendingCallWatcher& finished, const QString& summary,
                    const QString& body) noexcept;
  void fallBack(const QString& summary, const QString& body) noexcept;
  void showNextTrayMessage() noexcept;
  void writeLine(const QString& summary, const QString& body) noexcept;

  QDBusConnection m_bus;
  TrayMessage m_trayMessage;
  LineWriter m_lineWriter;
  int m_replyTimeOut;
  int m_pendingCalls = 0;
  std::deque<std::pair<QString, QString>> m_trayQueue;  // summary and body, oldest first
  QTimer m_trayMessageShown;                            // runs while a tray message is shown
};

}  // namespace twticker
