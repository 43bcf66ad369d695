// The real quote-sim executable: started on an ephemeral loopback port, fetched, stopped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "loopback.h"

// Tests the built quote-sim executable from outside, through its arguments, stdout, stderr, a
// socket and signals. The signal test runs once for SIGTERM and once for SIGINT: it learns the
// port from the first stdout line, fetches a page, sends the signal and expects a clean exit. The
// other test expects a bad argument to end the program with a usage text. In both, stderr is read
// after waitForExit, because that read lasts until the pipe is closed.
extern char** environ;

namespace twticker::sim {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// quote-sim as a child process with its stdout and stderr on pipes.
class Child {
 public:
  explicit Child(std::vector<std::string> args) {
    // Close-on-exec drops the child's copies of these descriptors; the duplicates made at 1 and 2
    // survive the exec.
    if (pipe2(m_out, O_CLOEXEC) != 0 || pipe2(m_err, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, m_out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, m_err[1], 2);
    // The program's own path goes first, since argv[0] is by convention the program name.
    args.insert(args.begin(), QUOTE_SIM_PATH);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int error = posix_spawn(&m_pid, QUOTE_SIM_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // As long as the parent held a write end, errors would wait for an end of file that does not
    // come.
    close(m_out[1]);
    close(m_err[1]);
    if (error != 0) throw std::runtime_error("cannot start " QUOTE_SIM_PATH);
  }

  ~Child() {
    // Covers a test that left early through a failed ASSERT: the child is killed, then reaped so
    // that no zombie remains.
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    close(m_out[0]);
    close(m_err[0]);
  }

  // The first line on stdout, waited for at most `limit`.
  std::string firstLine(std::chrono::milliseconds limit) {
    std::string line;
    const auto deadline = Clock::now() + limit;
    char c = 0;
    while (line.find('\n') == std::string::npos) {
      pollfd p{m_out[0], POLLIN, 0};
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      // A timeout, end of file or read error ends the loop, and the caller gets the partial line,
      // possibly empty.
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) != 1) break;
      if (read(m_out[0], &c, 1) != 1) break;
      line += c;
    }
    return line;
  }

  // The exit status once the process has ended, waited for at most `limit`; -1 if it has not.
  int waitForExit(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    int status = 0;
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
      if (Clock::now() >= deadline) return -1;
      poll(nullptr, 0, 10);
    }
    // Marks the child as reaped, so the destructor leaves a possibly reused number alone.
    m_pid = -1;
    return status;
  }

  // Everything written to stderr (the process has ended and closed it).
  std::string errors() { return testing_support::readUntilClosed(m_err[0], 5s); }

  // Gives -1 after waitForExit has succeeded. Do not pass that to kill, where -1 addresses every
  // process the user may signal.
  pid_t pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
  int m_out[2] = {-1, -1};
  int m_err[2] = {-1, -1};
};

// The parameter is the number of the signal that has to stop the program.
class ProgramStops : public testing::TestWithParam<int> {};

TEST_P(ProgramStops, ServesAPageOverLoopbackThenStopsOnTheSignal) {
  // Port 0 lets the system choose a free port, so the test does not depend on a fixed one.
  Child sim({"--port", "0", "--seed", "11"});
  const std::string line = sim.firstLine(10s);
  ASSERT_TRUE(line.starts_with("port ")) << "\"" << line << "\"";
  // Skips the five characters of "port "; stoi stops at the newline, so "port 40123\n" gives
  // 40123.
  const int port = std::stoi(line.substr(5));
  ASSERT_GT(port, 0);

  const auto answer = testing_support::splitAnswer(testing_support::exchange(
      static_cast<std::uint16_t>(port), "GET /q/q?s=2330 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"));
  EXPECT_TRUE(answer.head.starts_with("HTTP/1.0 200 OK\r\n")) << answer.head;
  EXPECT_NE(answer.head.find("charset=big5"), std::string::npos);
  EXPECT_NE(answer.head.find("Content-Length: " + std::to_string(answer.body.size())),
            std::string::npos);
  // Compared as the raw Big5 bytes on the wire, without decoding the page.
  EXPECT_NE(answer.body.find("name=\"stkname\" value=\"\xA5\x78\xBF\x6E\xB9\x71\""),
            std::string::npos);

  ASSERT_EQ(kill(sim.pid(), GetParam()), 0);
  const int status = sim.waitForExit(10s);
  ASSERT_NE(status, -1) << "still running after the signal";
  // WIFEXITED tells a regular exit from a death by the signal itself, which would mean that the
  // program did not handle it.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string errors = sim.errors();
  EXPECT_NE(errors.find("\"GET /q/q?s=2330 HTTP/1.0\" 200 " + std::to_string(answer.body.size())),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("quote-sim: stopped"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(QuoteSim, ProgramStops, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                           // Names the two runs by signal instead of by index in the test report.
                           return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

TEST(QuoteSimProgram, BadCommandLineExitsWithUsage) {
  Child sim({"--port", "http"});
  const int status = sim.waitForExit(10s);
  ASSERT_NE(status, -1);
  // The status is in wait format, so it needs the macros: on Linux exit code 2 arrives as 512.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  const std::string errors = sim.errors();
  EXPECT_NE(errors.find("--port wants a number"), std::string::npos) << errors;
  EXPECT_NE(errors.find("usage: quote-sim"), std::string::npos) << errors;
}

}  // namespace
}  // namespace twticker::sim
