// What waiting costs: the process CPU time while seven fetches wait on a server that has stalled,
// beside that of an event loop with nothing to do, over the same span.
//
//   bench_fetch_idle [--seconds N]      (default 30)
#include <sys/resource.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/handler_guard.h"
#include "platform/http_client.h"
#include "servers/fake_quote_server.h"

namespace {

using twticker::HttpClient;
using twticker::test::Answer;
using twticker::test::FakeQuoteServer;

constexpr int kFetches = 7;  // six quote slots and the market index

struct Span {
  double cpuSeconds = 0;
  double wallSeconds = 0;
};

double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

class Meter {
 public:
  void start() {
    m_cpu = processCpuSeconds();
    m_wall = std::chrono::steady_clock::now();
  }
  Span stop() const {
    return {processCpuSeconds() - m_cpu,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wall).count()};
  }

 private:
  double m_cpu = 0;
  std::chrono::steady_clock::time_point m_wall;
};

Span idleLoop(int seconds) {
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, [&] { loop.quit(); });
  Meter meter;
  meter.start();
  loop.exec();
  return meter.stop();
}

// Each fetch starts from a zero timer that falls due while the previous one waits, so the seven
// nest as the pollers' first ticks do. When all seven wait, the span is measured; then the server
// goes away, which closes every connection and lets the fetches return from the inside out.
Span waitingFetches(int seconds, int& completed) {
  auto server = std::make_unique<FakeQuoteServer>();
  const std::uint16_t port = server->port();
  for (int i = 0; i < kFetches; ++i) {
    server->route("/q/q?s=" + std::to_string(i), Answer().send(Answer::head(200, 1000)).stall());
  }
  twticker::HandlerGuard guard;
  static_assert(kFetches == 7, "one HttpClient(guard) below for each fetch");
  std::array<HttpClient, kFetches> clients{{HttpClient(guard), HttpClient(guard), HttpClient(guard),
                                            HttpClient(guard), HttpClient(guard), HttpClient(guard),
                                            HttpClient(guard)}};
  std::array<QTimer, kFetches> ticks;
  QTimer end;
  end.setSingleShot(true);
  end.setTimerType(Qt::PreciseTimer);
  Meter meter;
  Span span;
  int returned = 0;
  QObject::connect(&end, &QTimer::timeout, [&] {
    span = meter.stop();
    server.reset();
  });
  for (int i = 0; i < kFetches; ++i) {
    clients[i].setTimeOut((seconds + 60) * 1000);
    ticks[i].setSingleShot(true);
    QObject::connect(&ticks[i], &QTimer::timeout, [&, i] {
      if (i + 1 < kFetches) {
        ticks[i + 1].start(0);
      } else {
        meter.start();
        end.start(seconds * 1000);
      }
      try {
        clients[i].get("127.0.0.1", port, "/q/q?s=" + std::to_string(i));
        ++completed;
      } catch (const std::exception& e) {
        std::fprintf(stderr, "fetch %d: %s\n", i, e.what());
      }
      ++returned;
    });
  }
  ticks[0].start(0);
  // The first fetch's handler returns last, after the six nested in it.
  while (returned < kFetches) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return span;
}

int secondsFlag(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--seconds=", 10) == 0) return std::atoi(argv[i] + 10);
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) return std::atoi(argv[i + 1]);
  }
  return 30;
}

void print(const char* what, const Span& span) {
  std::printf("%-32s %8.3f s wall %9.1f ms CPU (%.3f%%)\n", what, span.wallSeconds,
              span.cpuSeconds * 1000, 100 * span.cpuSeconds / span.wallSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = secondsFlag(argc, argv);
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: %s [--seconds N]\n", argv[0]);
    return 2;
  }
  QCoreApplication app(argc, argv);
  const Span idle = idleLoop(seconds);
  int completed = 0;
  const Span waiting = waitingFetches(seconds, completed);
  print("idle event loop", idle);
  print("7 fetches waiting", waiting);
  std::printf("fetches returned after the server closed: %d of %d\n", completed, kFetches);
  return completed == kFetches ? 0 : 1;
}
