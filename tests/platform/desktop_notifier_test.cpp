// The notifier's ways down when the desktop's notification service cannot be reached: the tray's
// message, else one line on stderr. (The service itself is checked end to end on a private bus.)
#include "platform/desktop_notifier.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QTest>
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

}  // namespace
}  // namespace twticker
