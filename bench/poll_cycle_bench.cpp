// CPU time of one full poll cycle (re-arm, fetch over loopback, cut, write) against a local
// server, averaged over many cycles, without and with price alerts watching the line; and the
// time that reading the line's price and change and checking them takes on its own.
// Usage: bench_poll_cycle [cycles]
#include <sys/resource.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "core/alert_rules.h"
#include "core/quote_numbers.h"
#include "core/quote_page.h"
#include "platform/handler_guard.h"
#include "quotes/poll_cycle.h"
#include "quotes/price_alerts.h"
#include "servers/fake_quote_server.h"
#include "support/fixtures.h"

namespace {

class PlainText : public twticker::TextElement {
 public:
  QByteArray text() const override { return m_text; }
  void setText(const QByteArray& text) override { m_text = text; }

 private:
  QByteArray m_text;
};

double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Counts the notifications instead of showing them.
class CountingNotifier : public twticker::AlertNotifier {
 public:
  void notify(const QString&, const QString&) override { ++count; }
  int count = 0;
};

struct CycleCost {
  double thread = 0;   // s of GUI thread CPU
  double process = 0;  // s of process CPU, server threads included
  double wall = 0;     // s
};

CycleCost runCycles(twticker::PollCycle& cycle, int cycles) {
  cycle.tick(1);  // warm-up
  const double thread0 = threadCpuSeconds();
  const double process0 = processCpuSeconds();
  const auto wall0 = std::chrono::steady_clock::now();
  for (int i = 0; i < cycles; ++i) cycle.tick(1);
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wall0;
  return {threadCpuSeconds() - thread0, processCpuSeconds() - process0, wall.count()};
}

void printCost(const char* title, const CycleCost& cost, int cycles) {
  std::printf("%s\n", title);
  std::printf("  GUI thread CPU per cycle:     %8.1f us\n", cost.thread / cycles * 1e6);
  std::printf("  process CPU per cycle:        %8.1f us (server threads included)\n",
              cost.process / cycles * 1e6);
  std::printf("  wall time per cycle:          %8.1f us\n", cost.wall / cycles * 1e6);
}

// Reading the price and change out of the line's pieces and checking them against a band and
// Move, on its own: ns per line.
double alertCheckNanoseconds(const std::string& page) {
  const twticker::QuoteExtraction line = twticker::extractQuote(page, false);
  twticker::AlertSettings settings;
  settings.enabled = true;
  settings.bands["2330"] = {5000000, 11000000};  // 500 to 1100: the line stays inside
  settings.movePercent = 100000;                 // 10 %
  twticker::AlertWatch watch(settings);
  constexpr int kRounds = 1000000;
  std::size_t alerts = 0;
  const double thread0 = threadCpuSeconds();
  for (int i = 0; i < kRounds; ++i) {
    alerts += watch.observe("2330", twticker::readQuoteNumbers(line.price, line.change)).size();
  }
  const double took = threadCpuSeconds() - thread0;
  if (alerts != 0) std::printf("unexpected alerts: %zu\n", alerts);
  return took / kRounds * 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 1000;

  const std::string page = twticker::test::readFixture("quote_2330.html");
  twticker::test::FakeQuoteServer server;
  server.route("/q/q?s=2330", twticker::test::Answer::response(200, page));

  twticker::IntervalTimer timer;
  twticker::HandlerGuard guard;
  twticker::HttpClient client(guard);
  PlainText label, code, label9, caption;
  code.setText("2330");
  twticker::PollCycle cycle(guard, label9, caption,
                            twticker::ServerAddress{"127.0.0.1", server.port()});
  cycle.setParts(1, {&timer, &client, &label, &code});

  const CycleCost plain = runCycles(cycle, cycles);

  // The same cycle with alerts on: 2330=,500 is reached at once and then stays beyond, Move=1
  // likewise, so every further line is read and checked and notifies nothing.
  twticker::AlertSettings settings;
  settings.enabled = true;
  settings.bands["2330"] = {std::nullopt, 5000000};
  settings.movePercent = 10000;
  CountingNotifier notifier;
  twticker::PriceAlerts alerts(settings, notifier);
  cycle.setPriceAlerts(&alerts);
  const CycleCost watched = runCycles(cycle, cycles);

  std::printf("cycles: %d, page %zu bytes, line %d bytes\n", cycles, page.size(),
              static_cast<int>(label.text().size()));
  printCost("without alerts", plain, cycles);
  printCost("with [Alerts] watching the line", watched, cycles);
  std::printf("notifications: %d (2330 at or above 500 and up 1 %%, once each)\n", notifier.count);
  const double check = alertCheckNanoseconds(page);
  std::printf(
      "reading price and change and checking them: %.1f ns per line, %.4f %% of the "
      "GUI thread's cycle\n",
      check, check / (plain.thread / cycles * 1e9) * 100);
  return 0;
}
