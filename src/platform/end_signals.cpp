// The end signals through a self-pipe: async-signal-safe in the handler, ordinary code after.
#include "platform/end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <utility>

#include "platform/session.h"

namespace twticker {

namespace {

constexpr std::array<int, 3> kEndSignals{SIGTERM, SIGINT, SIGHUP};
// Bytes read from the pipe per wake-up; a burst of signals beyond this is read at the next one.
constexpr std::size_t kReadChunk = 64;

// The write end for the handler; -1 while no instance is installed.
volatile sig_atomic_t g_writeFd = -1;

extern "C" void onEndSignal(int) {
  const int savedErrno = errno;
  const int fd = g_writeFd;
  if (fd >= 0) {
    const char byte = 1;
    // Non-blocking: with the pipe full, the end is already on its way.
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

EndSignals::EndSignals(Session& session, std::function<void()> onEnd, QObject* parent)
    : QObject(parent), m_session(session), m_onEnd(std::move(onEnd)) {
  if (g_writeFd >= 0) throw std::logic_error("EndSignals installed twice");
  if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe failed");
  g_writeFd = m_pipe[1];
  m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::onPipeReadable);
  struct sigaction action {};
  action.sa_handler = onEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kEndSignals) ::sigaction(signal, &action, nullptr);
}

EndSignals::~EndSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int signal : kEndSignals) ::sigaction(signal, &action, nullptr);
  g_writeFd = -1;
  m_notifier->setEnabled(false);
  ::close(m_pipe[0]);
  ::close(m_pipe[1]);
}

void EndSignals::onPipeReadable() {
  char bytes[kReadChunk];
  const ssize_t n = ::read(m_pipe[0], bytes, sizeof bytes);
  if (n <= 0) return;
  m_session.guarded([&] { m_onEnd(); });
}

}  // namespace twticker
