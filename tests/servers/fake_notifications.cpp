// A stand-in for the desktop's notification service on the session bus: it records every Notify
// call as one line on stdout, "app|icon|summary|body|expiry", and answers with a new id. With
// --silent it never answers, as a hung service would not.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>
#include <cstring>

namespace {

class Notifications : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  explicit Notifications(bool silent) : m_silent(silent) {}

 public slots:
  uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
              const QString& summary, const QString& body, const QStringList& actions,
              const QVariantMap& hints, int expireTimeout) {
    Q_UNUSED(replacesId);
    Q_UNUSED(actions);
    const QString line = QStringLiteral("%1|%2|%3|%4|%5|%6")
                             .arg(appName, appIcon, summary, body)
                             .arg(expireTimeout)
                             .arg(hints.value(QStringLiteral("desktop-entry")).toString());
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
    if (m_silent) setDelayedReply(true);  // and the reply is never sent
    return ++m_lastId;
  }
  QStringList GetCapabilities() { return {QStringLiteral("body")}; }
  void CloseNotification(uint id) { Q_UNUSED(id); }
  QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
    vendor = QStringLiteral("twticker tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notifications");
  }

 private:
  bool m_silent;
  uint m_lastId = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool silent = argc > 1 && std::strcmp(argv[1], "--silent") == 0;
  Notifications service(silent);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                          QDBusConnection::ExportAllSlots) ||
      !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
    std::fprintf(stderr, "fake_notifications: cannot register: %s\n",
                 bus.lastError().message().toUtf8().constData());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return QCoreApplication::exec();
}

#include "fake_notifications.moc"
