// Soak: many poll cycles of the real PollCycle and HttpClient against a local server, with the
// process's resident size and open descriptors sampled as they go; both must stay flat after the
// warm-up. Usage: bench_poll_cycle_soak [cycles] [samples]     (default 100000 cycles, 20 samples)
#include <dirent.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/handler_guard.h"
#include "quotes/poll_cycle.h"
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

long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0;
  long resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int openDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') ++count;
    }
    closedir(dir);
  }
  return count - 1;  // the directory's own descriptor
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int samples = argc > 2 ? std::atoi(argv[2]) : 20;
  const int every = cycles / (samples > 0 ? samples : 1) > 0 ? cycles / samples : 1;

  twticker::test::FakeQuoteServer server;
  server.route("/q/q?s=2330", twticker::test::Answer::response(
                                  200, twticker::test::readFixture("quote_2330.html")));
  server.keepRequests(false);

  twticker::IntervalTimer timer;
  twticker::HandlerGuard guard;
  twticker::HttpClient client(guard);
  PlainText label, code, updateTime, caption;
  code.setText("2330");
  twticker::PollCycle cycle(guard, updateTime, caption,
                            twticker::ServerAddress{"127.0.0.1", server.port()});
  cycle.setParts(1, {&timer, &client, &label, &code});

  std::printf("%10s %10s %8s %10s\n", "cycles", "RSS KiB", "fds", "seconds");
  const auto start = std::chrono::steady_clock::now();
  int failures = 0;
  for (int i = 1; i <= cycles; ++i) {
    try {
      cycle.tick(1);
    } catch (const std::exception& e) {
      if (++failures <= 5) std::fprintf(stderr, "cycle %d failed: %s\n", i, e.what());
    }
    if (i % every == 0 || i == 1) {
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      std::printf("%10d %10ld %8d %10.1f\n", i, residentKiB(), openDescriptors(), took.count());
      std::fflush(stdout);
    }
  }
  std::printf("failed cycles: %d; last line %d bytes; server connections %d\n", failures,
              static_cast<int>(label.text().size()), server.connections());
  return failures == 0 ? 0 : 1;
}
