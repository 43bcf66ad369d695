// Test helpers: a program of ours as a child process.
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/loopback.h"

// Starts a program with posix_spawn and lets a test follow it through its output and its exit
// status. The constructor connects the child's stdout and stderr, firstLine and errors read them,
// and waitForExit polls for the end. m_pid is positive while there is a child still to be reaped,
// and the destructor kills and reaps it in that case.
extern char** environ;

namespace twticker::sim::testing_support {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

Child::Child(const std::string& program, std::vector<std::string> args,
             const std::string& errorFile)
    : m_errorFile(errorFile) {
  // Close-on-exec keeps the original pipe ends out of the new program; the copies that dup2 puts
  // at 1 and 2 do not carry the flag.
  if (pipe2(m_out, O_CLOEXEC) != 0 || pipe2(m_err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, m_out[1], 1);
  if (errorFile.empty()) {
    posix_spawn_file_actions_adddup2(&actions, m_err[1], 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not change from here until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int error = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up its write ends; otherwise its reads would not see end of file after the
  // child exits.
  close(m_out[1]);
  close(m_err[1]);
  if (error != 0) {
    m_pid = -1;
    throw std::runtime_error("cannot start " + program);
  }
}

Child::~Child() {
  if (m_pid > 0) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  close(m_out[0]);
  close(m_err[0]);
}

std::string Child::firstLine(std::chrono::milliseconds limit) {
  std::string line;
  const auto deadline = Clock::now() + limit;
  char c = 0;
  while (line.find('\n') == std::string::npos) {
    pollfd p{m_out[0], POLLIN, 0};
    // Rounded up, so that a remaining 0.4 ms waits 1 ms instead of counting as expired.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) != 1) break;
    // Reads a single byte at a time, so that output after the newline stays in the pipe.
    if (read(m_out[0], &c, 1) != 1) break;
    line += c;
  }
  return line;
}

int Child::waitForExit(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  int status = 0;
  while (waitpid(m_pid, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) return -1;
    // With no descriptors, poll is just a 10 ms sleep between two checks.
    poll(nullptr, 0, 10);
  }
  // The process is reaped and its number may be reused, so the destructor must not signal it.
  m_pid = -1;
  return status;
}

std::string Child::errors() {
  if (m_errorFile.empty()) return readUntilClosed(m_err[0], 5s);
  std::ifstream file(m_errorFile, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace twticker::sim::testing_support
