// CPU time of one full poll cycle (re-arm, fetch over loopback, cut, write) against a local
// server, averaged over many cycles. Usage: bench_poll_cycle [cycles]
#include <sys/resource.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "quotes/poll_cycle.h"
#include "support/fake_quote_server.h"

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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 1000;

  std::ifstream in(std::string(TWTICKER_TEST_DATA_DIR) + "/quote_2330.html", std::ios::binary);
  std::ostringstream page;
  page << in.rdbuf();
  twticker::test::FakeQuoteServer server;
  server.route("/q/q?s=2330", twticker::test::Answer::response(200, page.str()));

  twticker::IntervalTimer timer;
  twticker::HttpClient client;
  PlainText label, code, label9, caption;
  code.setText("2330");
  twticker::PollCycle cycle(label9, caption, twticker::ServerAddress{"127.0.0.1", server.port()});
  cycle.setParts(1, {&timer, &client, &label, &code});

  cycle.tick(1);  // warm-up
  const double thread0 = threadCpuSeconds();
  const double process0 = processCpuSeconds();
  const auto wall0 = std::chrono::steady_clock::now();
  for (int i = 0; i < cycles; ++i) cycle.tick(1);
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wall0;
  const double thread = threadCpuSeconds() - thread0;
  const double process = processCpuSeconds() - process0;

  std::printf("cycles: %d, page %zu bytes, line %d bytes\n", cycles, page.str().size(),
              static_cast<int>(label.text().size()));
  std::printf("GUI thread CPU per cycle:     %8.1f us\n", thread / cycles * 1e6);
  std::printf("process CPU per cycle:        %8.1f us (server threads included)\n",
              process / cycles * 1e6);
  std::printf("wall time per cycle:          %8.1f us\n", wall.count() / cycles * 1e6);
  return 0;
}
