// The price alerts between a line written and the notifier: the summary kept on one line, and an
// alert whose notifier fails told on the line writer instead of lost.
#include "quotes/price_alerts.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/alert_settings.h"
#include "core/profile.h"

namespace twticker {
namespace {

class Recorder : public AlertNotifier {
 public:
  void notify(const QString& summary, const QString& body) override {
    if (fails) throw std::runtime_error("bus gone");
    calls.push_back((summary + u'|' + body).toStdString());
  }
  bool fails = false;
  std::vector<std::string> calls;
};

struct AlertsFixture {
  Recorder notifier;
  std::vector<std::string> lines;
  PriceAlerts alerts{readAlertSettings(Profile::parse("[Alerts]\n2330=,590\n")).settings, notifier,
                     [this](const std::string& line) { lines.push_back(line); }};

  // A 2330 line at 595.0, above the band's 590, shown as `shownLine`.
  void write(const QByteArray& shownLine) {
    QuoteExtraction pieces;
    pieces.price = "595.0";
    alerts.lineWritten(QByteArray("2330"), pieces, shownLine);
  }
};

TEST(PriceAlertsUnitTest, ControlCharactersNeverReachTheSummary) {
  AlertsFixture fixture;
  fixture.write(QByteArray("TSMC\x1b[31m\t595.0\r\n", 17));
  EXPECT_EQ(fixture.notifier.calls,
            std::vector<std::string>{"TSMC [31m 595.0|2330 at or above 590"});
  EXPECT_TRUE(fixture.lines.empty());
}

TEST(PriceAlertsUnitTest, AFailedAlertIsToldOnTheLineWriter) {
  AlertsFixture fixture;
  fixture.notifier.fails = true;
  EXPECT_NO_THROW(fixture.write(QByteArray("TSMC  595.0")));
  EXPECT_EQ(fixture.lines, std::vector<std::string>{"price alert not shown: bus gone"});
}

}  // namespace
}  // namespace twticker
