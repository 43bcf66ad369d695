// Signals as bytes on a pipe: the handler only writes one byte (async-signal-safe, errno kept),
// and ordinary code reads the pipe once it is readable (poll(), or a socket notifier).
#pragma once

#include <initializer_list>
#include <vector>

namespace twticker {

class SignalPipe {
 public:
  // What a slow system call does when one of the signals interrupts it.
  enum class Interrupted { Restart, Fail };

  // Installs the handler for `signalNumbers`. Throws std::logic_error while another instance is
  // installed (a handler has one pipe to write to) and std::runtime_error without a pipe.
  SignalPipe(std::initializer_list<int> signalNumbers, Interrupted interrupted);
  // Restores the default action of each signal and closes the pipe.
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // The end to wait on: readable once a signal has come.
  int readFd() const { return m_pipe[0]; }

  // Reads what is waiting without blocking; true when at least one signal had come. A burst of
  // signals beyond one read is left for the next call.
  bool drain();

 private:
  std::vector<int> m_signals;
  int m_pipe[2] = {-1, -1};
};

}  // namespace twticker
