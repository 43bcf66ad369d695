// Where a price alert goes: the desktop's notification service on the session bus, else the tray
// icon's message, else one line on stderr.
#include "platform/desktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>
#include <iostream>

namespace twticker {

namespace {

// The server picks how long a notification stays.
constexpr int kServerDefaultExpiry = -1;

}  // namespace

void writeStderrLine(const std::string& line) { std::cerr << "twticker: " << line << std::endl; }

DesktopNotifier::DesktopNotifier(QDBusConnection bus, TrayMessage trayMessage,
                                 LineWriter lineWriter, int replyTimeOut, int trayMessageTime)
    : m_bus(std::move(bus)),
      m_trayMessage(std::move(trayMessage)),
      m_lineWriter(std::move(lineWriter)),
      m_replyTimeOut(replyTimeOut) {
  m_trayMessageShown.setSingleShot(true);
  m_trayMessageShown.setInterval(trayMessageTime);
  connect(&m_trayMessageShown, &QTimer::timeout, this, &DesktopNotifier::showNextTrayMessage);
}

void DesktopNotifier::notify(const QString& summary, const QString& body) {
  try {
    if (!m_bus.isConnected() || m_pendingCalls >= kMaxPendingCalls) return fallBack(summary, body);
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("Notify"));
    // A notification never takes the focus; "desktop-entry" lets the desktop match it to the
    // program's launcher.
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kAppName));
    call << QString::fromLatin1(kAppName) << 0u << QString::fromLatin1(kIconName) << summary << body
         << QStringList() << hints << kServerDefaultExpiry;
    // Asynchronous: the poll cycle that found the alert goes on at once.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, m_replyTimeOut), this);
    ++m_pendingCalls;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, summary, body](QDBusPendingCallWatcher* finished) {
              callFinished(*finished, summary, body);
            });
  } catch (...) {
    fallBack(summary, body);
  }
}

void DesktopNotifier::callFinished(QDBusPendingCallWatcher& finished, const QString& summary,
                                   const QString& body) noexcept {
  // Called from the event loop: nothing may escape from here.
  try {
    finished.deleteLater();
    --m_pendingCalls;
    // No service (or one that did not answer in time): the alert still reaches the user.
    if (finished.isError()) fallBack(summary, body);
  } catch (...) {
    fallBack(summary, body);
  }
}

void DesktopNotifier::fallBack(const QString& summary, const QString& body) noexcept {
  try {
    if (!m_trayMessage || m_trayQueue.size() >= kMaxTrayQueue) return writeLine(summary, body);
    m_trayQueue.emplace_back(summary, body);
    if (!m_trayMessageShown.isActive()) showNextTrayMessage();
  } catch (...) {
    writeLine(summary, body);
  }
}

void DesktopNotifier::showNextTrayMessage() noexcept {
  try {
    while (!m_trayQueue.empty()) {
      const auto [summary, body] = m_trayQueue.front();
      m_trayQueue.pop_front();
      if (m_trayMessage(summary, body)) {
        m_trayMessageShown.start();
        return;
      }
      // No tray (any more): this one and the rest go to stderr.
      writeLine(summary, body);
    }
  } catch (...) {
    m_trayQueue.clear();
  }
}

void DesktopNotifier::writeLine(const QString& summary, const QString& body) noexcept {
  try {
    m_lineWriter((summary + QStringLiteral(": ") + body).toStdString());
  } catch (...) {
    // Nothing is left to tell the user through; the next alert tries again.
  }
}

}  // namespace twticker
