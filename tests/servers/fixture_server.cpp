// The quote server of the end-to-end checks: serves the fixture pages of tests/data on 127.0.0.1
// and prints its port, until it is told to stop (SIGTERM or SIGINT).
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "servers/fake_quote_server.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fixture_server DATA_DIR\n";
    return 2;
  }
  const std::string dataDir = argv[1];
  // Blocked before any thread starts, so that only sigwait below takes them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  using twticker::test::Answer;
  twticker::test::FakeQuoteServer server;
  server.route("/", Answer::response(200, readFile(dataDir + "/home.html")));
  for (const char* code : {"2330", "2002"}) {
    const std::string page = readFile(dataDir + "/quote_" + code + ".html");
    server.route(std::string("/q/q?s=") + code, Answer::response(200, page));
  }
  std::cout << server.port() << std::endl;

  int signal = 0;
  sigwait(&stopSignals, &signal);
  return 0;
}
