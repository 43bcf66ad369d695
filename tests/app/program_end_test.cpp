// The real program, ended by a signal while the server holds every fetch: it exits with code 0
// within a second. The program runs from a folder of its own, beside a set.ini of the test's.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "servers/fake_quote_server.h"
#include "support/temp_folder.h"

namespace twticker::test {
namespace {

using Clock = std::chrono::steady_clock;
// Bounds of the waits for the program to start polling and to end (a loaded machine is slow).
constexpr auto kStartBound = std::chrono::seconds(20);
constexpr auto kEndBound = std::chrono::seconds(10);
constexpr auto kEndLimit = std::chrono::milliseconds(1000);

class ProgramEndTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(TWTICKER_PATH, m_folder.path() / "twticker");
    std::filesystem::permissions(m_folder.path() / "twticker", std::filesystem::perms::owner_all);
  }
  void TearDown() override {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }

  void writeSettings(std::uint16_t port) {
    std::ofstream ini(m_folder.path() / "set.ini");
    ini << "[All]\n1=2330\n2=2317\n3=2454\n4=2303\n5=0050\n[Server]\nHost=127.0.0.1:" << port
        << "\n";
  }

  void start() {
    const std::string program = (m_folder.path() / "twticker").string();
    m_pid = ::fork();
    if (m_pid == 0) {
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }

  // The exit status once the program has ended, or -1 when it has not within the bound.
  int waitForEnd() {
    const auto deadline = Clock::now() + kEndBound;
    while (Clock::now() < deadline) {
      int status = 0;
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }

  const test::TempFolder m_folder;
  pid_t m_pid = -1;
};

TEST_P(ProgramEndTest, SignalDuringHeldFetchesEndsWithExitCodeZeroWithinASecond) {
  FakeQuoteServer server;
  server.setDefault(Answer().stall());
  writeSettings(server.port());
  start();
  ASSERT_GT(m_pid, 0);
  // The five configured slots and the index all wait on the server.
  const auto startDeadline = Clock::now() + kStartBound;
  while (server.connections() < 6 && Clock::now() < startDeadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(server.connections(), 6);

  const auto sent = Clock::now();
  ASSERT_EQ(::kill(m_pid, GetParam()), 0);
  const int status = waitForEnd();
  const auto took = Clock::now() - sent;
  ASSERT_NE(status, -1) << "still running";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_LT(took, kEndLimit);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramEndTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace twticker::test
