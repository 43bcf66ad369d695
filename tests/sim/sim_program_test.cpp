// The real quote-sim executable: started on an ephemeral loopback port, fetched, stopped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/loopback.h"

namespace twticker::sim {
namespace {

using namespace std::chrono_literals;
using testing_support::Child;

class ProgramStops : public testing::TestWithParam<int> {};

TEST_P(ProgramStops, ServesAPageOverLoopbackThenStopsOnTheSignal) {
  Child sim(QUOTE_SIM_PATH, {"--port", "0", "--seed", "11"});
  const std::string line = sim.firstLine(10s);
  ASSERT_TRUE(line.starts_with("port ")) << "\"" << line << "\"";
  const int port = std::stoi(line.substr(5));
  ASSERT_GT(port, 0);

  const auto answer = testing_support::splitAnswer(testing_support::exchange(
      static_cast<std::uint16_t>(port), "GET /q/q?s=2330 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"));
  EXPECT_TRUE(answer.head.starts_with("HTTP/1.0 200 OK\r\n")) << answer.head;
  EXPECT_NE(answer.head.find("charset=big5"), std::string::npos);
  EXPECT_NE(answer.head.find("Content-Length: " + std::to_string(answer.body.size())),
            std::string::npos);
  EXPECT_NE(answer.body.find("name=\"stkname\" value=\"\xA5\x78\xBF\x6E\xB9\x71\""),
            std::string::npos);

  ASSERT_EQ(kill(sim.pid(), GetParam()), 0);
  const int status = sim.waitForExit(10s);
  ASSERT_NE(status, -1) << "still running after the signal";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string errors = sim.errors();
  EXPECT_NE(errors.find("\"GET /q/q?s=2330 HTTP/1.0\" 200 " + std::to_string(answer.body.size())),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("quote-sim: stopped"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(QuoteSim, ProgramStops, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

// The CPU time the process has used so far.
std::chrono::milliseconds cpuTime(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields 14 and 15 (user and system time) follow the command's closing parenthesis.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stol(field);
  }
  return std::chrono::milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
}

// Started with room for about forty descriptors and sixty clients that send nothing: the server
// neither spins on a queue it cannot take nor stops taking it, and a client that asks is served.
TEST(QuoteSimProgram, AtTheDescriptorLimitItNeitherSpinsNorStops) {
  Child sim(PRLIMIT_PATH, {"--nofile=40", QUOTE_SIM_PATH, "--port", "0"});
  const std::string line = sim.firstLine(10s);
  ASSERT_TRUE(line.starts_with("port ")) << "\"" << line << "\"";
  const auto port = static_cast<std::uint16_t>(std::stoi(line.substr(5)));
  // A page before the crowd: a sanitizer's first look at a type needs descriptors of its own.
  ASSERT_TRUE(
      testing_support::exchange(port, "GET / HTTP/1.0\r\n\r\n").starts_with("HTTP/1.0 200"));
  std::vector<int> idle;
  for (int i = 0; i < 60; ++i) idle.push_back(testing_support::connectLoopback(port));
  std::this_thread::sleep_for(200ms);
  const auto before = cpuTime(sim.pid());
  std::this_thread::sleep_for(1s);
  EXPECT_LT(cpuTime(sim.pid()) - before, 300ms) << "busy while clients only wait";
  const auto answer = testing_support::splitAnswer(
      testing_support::exchange(port, "GET /q/q?s=2330 HTTP/1.0\r\n\r\n", 5s));
  EXPECT_TRUE(answer.head.starts_with("HTTP/1.0 200 OK")) << answer.head;
  for (const int fd : idle) close(fd);
  ASSERT_EQ(kill(sim.pid(), SIGTERM), 0);
  ASSERT_NE(sim.waitForExit(10s), -1);
  EXPECT_NE(sim.errors().find("at the limit of open descriptors"), std::string::npos);
}

// --version prints the name and the version, whatever else is given, and ends with 0.
TEST(QuoteSimProgram, VersionPrintsItAndEnds) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, {"--port", "0", "--version"}}) {
    Child sim(QUOTE_SIM_PATH, args);
    EXPECT_EQ(sim.firstLine(10s), std::string("quote-sim ") + TWTICKER_VERSION + "\n");
    const int status = sim.waitForExit(10s);
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(sim.errors(), "");
  }
}

TEST(QuoteSimProgram, BadCommandLineExitsWithUsage) {
  Child sim(QUOTE_SIM_PATH, {"--port", "http"});
  const int status = sim.waitForExit(10s);
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  const std::string errors = sim.errors();
  EXPECT_NE(errors.find("--port wants a number"), std::string::npos) << errors;
  EXPECT_NE(errors.find("usage: quote-sim"), std::string::npos) << errors;
}

}  // namespace
}  // namespace twticker::sim
