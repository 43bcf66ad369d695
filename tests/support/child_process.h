// Test helpers: a program of ours as a child process, its output on pipes, every wait bounded.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace twticker::sim::testing_support {

class Child {
 public:
  // Starts `program` with `args`; its stdout goes to a pipe, its stderr to a pipe or, when
  // `errorFile` is given, into that file (a long run can write more than a pipe holds).
  Child(const std::string& program, std::vector<std::string> args,
        const std::string& errorFile = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The first line on stdout, waited for at most `limit`.
  std::string firstLine(std::chrono::milliseconds limit);

  // The exit status once the process has ended, waited for at most `limit`; -1 if it has not.
  int waitForExit(std::chrono::milliseconds limit);

  // Everything written to stderr (after the process has ended, when on a pipe).
  std::string errors();

  pid_t pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
  int m_out[2] = {-1, -1};
  int m_err[2] = {-1, -1};
  std::string m_errorFile;
};

}  // namespace twticker::sim::testing_support
