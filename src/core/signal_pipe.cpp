#include "core/signal_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace twticker {

namespace {

// Bytes read from the pipe per call.
constexpr std::size_t kReadChunk = 64;

// The write end for the handler; -1 while no instance is installed.
volatile sig_atomic_t g_writeFd = -1;

extern "C" void onSignal(int) {
  const int savedErrno = errno;
  const int fd = g_writeFd;
  if (fd >= 0) {
    const char byte = 1;
    // Non-blocking: with the pipe full, a wake-up is already on its way.
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

void setAction(const std::vector<int>& signalNumbers, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  for (const int signal : signalNumbers) ::sigaction(signal, &action, nullptr);
}

}  // namespace

SignalPipe::SignalPipe(std::initializer_list<int> signalNumbers, Interrupted interrupted)
    : m_signals(signalNumbers) {
  if (g_writeFd >= 0) throw std::logic_error("a signal pipe is installed already");
  if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe2 failed");
  g_writeFd = m_pipe[1];
  setAction(m_signals, onSignal, interrupted == Interrupted::Restart ? SA_RESTART : 0);
}

SignalPipe::~SignalPipe() {
  setAction(m_signals, SIG_DFL, 0);
  g_writeFd = -1;
  ::close(m_pipe[0]);
  ::close(m_pipe[1]);
}

bool SignalPipe::drain() {
  char bytes[kReadChunk];
  return ::read(m_pipe[0], bytes, sizeof bytes) > 0;
}

}  // namespace twticker
