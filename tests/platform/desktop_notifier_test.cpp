// The notifier's ways down when the desktop's notification service cannot be reached: the tray's
// message, else one line on stderr. (The service itself is checked end to end on a private bus.)
#include "platform/desktop_notifier.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <string>
#include <vector>

namespace twticker {
namespace {

struct Fallbacks {
  bool trayThere = true;
  std::vector<std::string> trayMessages;
  std::vector<std::string> stderrLines;

  DesktopNotifier notifier() {
    // A connection by a name that was never opened: as a session without a bus.
    return DesktopNotifier(
        QDBusConnection(QStringLiteral("twticker-no-bus")),
        [this](const QString& summary, const QString& body) {
          if (trayThere) trayMessages.push_back((summary + u'|' + body).toStdString());
          return trayThere;
        },
        [this](const std::string& line) { stderrLines.push_back(line); });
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
