// The notifier's ways down when the desktop's notification service cannot be reached: the tray's
// message, else one line on stderr; and its calls to a service on a peer-to-peer bus within the
// test: the hint sent, the calls waiting counted down, a failed call shown at the tray. (The
// service is also checked end to end on a private bus.)
#include "platform/desktop_notifier.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServer>
#include <QDir>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QVariantMap>
#include <memory>
#include <string>
#include <vector>

namespace twticker {
namespace {

struct Fallbacks {
  bool trayThere = true;
  std::vector<std::string> trayMessages;
  std::vector<std::string> stderrLines;

  // `trayMessageTime` is short: tests wait for the queue to move on.
  DesktopNotifier notifier(int trayMessageTime = 50) {
    // A connection by a name that was never opened: as a session without a bus.
    return DesktopNotifier(
        QDBusConnection(QStringLiteral("twticker-no-bus")),
        [this](const QString& summary, const QString& body) {
          if (trayThere) trayMessages.push_back((summary + u'|' + body).toStdString());
          return trayThere;
        },
        [this](const std::string& line) { stderrLines.push_back(line); },
        DesktopNotifier::kDefaultReplyTimeOut, trayMessageTime);
  }
};

TEST(DesktopNotifierTest, WithoutABusTheTrayShowsIt) {
  Fallbacks fallbacks;
  DesktopNotifier notifier = fallbacks.notifier();
  notifier.notify(QStringLiteral(u"台積電  595.0  △15.00"), QStringLiteral("2330 at or above 590"));
  EXPECT_EQ(fallbacks.trayMessages,
            std::vector<std::string>{"台積電  595.0  △15.00|2330 at or above 590"});
  EXPECT_TRUE(fallbacks.stderrLines.empty());
  EXPECT_EQ(notifier.pendingCalls(), 0);
}

TEST(DesktopNotifierTest, TrayMessagesThatComeTogetherAreShownOneAfterTheOther) {
  Fallbacks fallbacks;
  DesktopNotifier notifier = fallbacks.notifier();
  for (const char* body : {"2330 at or above 590", "2330 up 2.6 % today", "2002 at or below 30"}) {
    notifier.notify(QStringLiteral("line"), QString::fromLatin1(body));
  }
  // The first at once, each further one only after the one before has been shown a while.
  EXPECT_EQ(fallbacks.trayMessages.size(), 1u);
  EXPECT_TRUE(QTest::qWaitFor([&] { return fallbacks.trayMessages.size() == 3; }, 2000));
  EXPECT_EQ(fallbacks.trayMessages,
            (std::vector<std::string>{"line|2330 at or above 590", "line|2330 up 2.6 % today",
                                      "line|2002 at or below 30"}));
  EXPECT_TRUE(fallbacks.stderrLines.empty());
}

TEST(DesktopNotifierTest, PastItsBoundTheTrayQueueOverflowsToStderr) {
  Fallbacks fallbacks;
  // Long enough that the queue does not move within the test.
  DesktopNotifier notifier = fallbacks.notifier(60000);
  const std::size_t alerts = DesktopNotifier::kMaxTrayQueue + 3;
  for (std::size_t i = 0; i < alerts; ++i)
    notifier.notify(QStringLiteral("line"), QStringLiteral("body"));
  EXPECT_EQ(fallbacks.trayMessages.size(), 1u);  // shown; kMaxTrayQueue wait, two overflow
  EXPECT_EQ(fallbacks.stderrLines.size(), 2u);
}

TEST(DesktopNotifierTest, WithoutTrayEitherOneLineOnStderr) {
  Fallbacks fallbacks;
  fallbacks.trayThere = false;
  DesktopNotifier notifier = fallbacks.notifier();
  notifier.notify(QStringLiteral(u"中鋼  29.8  ▽0.50<"), QStringLiteral("2002 at or below 30"));
  EXPECT_EQ(fallbacks.stderrLines,
            std::vector<std::string>{"中鋼  29.8  ▽0.50<: 2002 at or below 30"});
}

TEST(DesktopNotifierTest, NothingThrownByAFallbackEscapes) {
  DesktopNotifier notifier(
      QDBusConnection(QStringLiteral("twticker-no-bus")),
      [](const QString&, const QString&) -> bool { throw std::runtime_error("tray gone"); },
      [](const std::string&) { throw std::runtime_error("stderr closed"); });
  EXPECT_NO_THROW(notifier.notify(QStringLiteral("line"), QStringLiteral("2330 up 5.2 % today")));
}

// The service's side of a peer connection: records each call's summary and desktop-entry hint;
// answers at once, holds its answers until release(), or answers each with an error.
class PeerNotifications : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  enum class Mode { Answer, Hold, Fail };
  Mode mode = Mode::Answer;
  std::vector<std::string> calls;  // "summary|desktop-entry"

  void release(QDBusConnection& bus) {
    for (const QDBusMessage& call : m_held) bus.send(call.createReply(++m_lastId));
    m_held.clear();
  }

 public slots:
  uint Notify(const QString&, uint, const QString&, const QString& summary, const QString&,
              const QStringList&, const QVariantMap& hints, int) {
    calls.push_back(
        (summary + u'|' + hints.value(QStringLiteral("desktop-entry")).toString()).toStdString());
    if (mode == Mode::Fail) sendErrorReply(QDBusError::Failed, QStringLiteral("no display"));
    if (mode == Mode::Hold) {
      setDelayedReply(true);
      m_held.push_back(message());
    }
    return ++m_lastId;
  }

 private:
  std::vector<QDBusMessage> m_held;
  uint m_lastId = 0;
};

// A bus of two peers within the test: the service on one end, the notifier on the other.
class PeerBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<QDBusServer>(QStringLiteral("unix:tmpdir=") + QDir::tempPath());
    ASSERT_TRUE(server->isConnected());
    QObject::connect(server.get(), &QDBusServer::newConnection, [this](QDBusConnection peer) {
      peer.registerObject(QString::fromLatin1(DesktopNotifier::kPath), &service,
                          QDBusConnection::ExportAllSlots);
      serverSide = std::make_unique<QDBusConnection>(peer);
    });
    client = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToPeer(server->address(), QStringLiteral("twticker-peer")));
    ASSERT_TRUE(client->isConnected());
    ASSERT_TRUE(QTest::qWaitFor([this] { return serverSide != nullptr; }, 5000));
    notifier = std::make_unique<DesktopNotifier>(
        *client,
        [this](const QString& summary, const QString&) {
          trayMessages.push_back(summary.toStdString());
          return true;
        },
        [this](const std::string& line) { stderrLines.push_back(line); },
        DesktopNotifier::kDefaultReplyTimeOut, 10);
  }
  void TearDown() override {
    notifier.reset();
    QDBusConnection::disconnectFromPeer(QStringLiteral("twticker-peer"));
  }

  void notify(int n) { notifier->notify(QString::number(n), QStringLiteral("2330 up 5 % today")); }
  bool settled() const { return notifier->pendingCalls() == 0; }

  PeerNotifications service;
  std::unique_ptr<QDBusServer> server;
  std::unique_ptr<QDBusConnection> serverSide;
  std::unique_ptr<QDBusConnection> client;
  std::unique_ptr<DesktopNotifier> notifier;
  std::vector<std::string> trayMessages;
  std::vector<std::string> stderrLines;
};

TEST_F(PeerBusTest, TheServiceGetsTheAlertWithTheDesktopEntryHint) {
  notify(1);
  ASSERT_TRUE(QTest::qWaitFor([this] { return settled(); }, 5000));
  EXPECT_EQ(service.calls, std::vector<std::string>{"1|twticker"});
  EXPECT_TRUE(trayMessages.empty());
  EXPECT_TRUE(stderrLines.empty());
}

// Calls past the bound go to the tray while the service holds its answers; once it has answered,
// the calls are counted down and the next alert goes to the service again.
TEST_F(PeerBusTest, CallsWaitingAreCountedDownWhenAnswered) {
  service.mode = PeerNotifications::Mode::Hold;
  for (int n = 1; n <= DesktopNotifier::kMaxPendingCalls + 1; ++n) notify(n);
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return service.calls.size() == DesktopNotifier::kMaxPendingCalls; }, 5000));
  EXPECT_EQ(notifier->pendingCalls(), DesktopNotifier::kMaxPendingCalls);
  EXPECT_EQ(trayMessages, std::vector<std::string>{"9"});
  service.release(*serverSide);
  ASSERT_TRUE(QTest::qWaitFor([this] { return settled(); }, 5000));
  service.mode = PeerNotifications::Mode::Answer;
  notify(10);
  ASSERT_TRUE(QTest::qWaitFor([this] { return service.calls.size() == 9; }, 5000));
  EXPECT_EQ(service.calls.back(), "10|twticker");
  EXPECT_EQ(trayMessages, std::vector<std::string>{"9"});
}

TEST_F(PeerBusTest, AFailedCallIsShownAtTheTray) {
  service.mode = PeerNotifications::Mode::Fail;
  notify(1);
  ASSERT_TRUE(QTest::qWaitFor([this] { return settled(); }, 5000));
  EXPECT_EQ(service.calls.size(), 1u);
  EXPECT_EQ(trayMessages, std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace twticker

#include "desktop_notifier_test.moc"
