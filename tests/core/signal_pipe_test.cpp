#include "core/signal_pipe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <stdexcept>

namespace twticker {
namespace {

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

struct sigaction actionOf(int signal) {
  struct sigaction action {};
  ::sigaction(signal, nullptr, &action);
  return action;
}

TEST(SignalPipe, EachSignalWakesTheReader) {
  SignalPipe pipe({SIGUSR1, SIGUSR2}, SignalPipe::Interrupted::Restart);
  EXPECT_FALSE(readable(pipe.readFd()));
  for (const int signal : {SIGUSR1, SIGUSR2}) {
    ASSERT_EQ(::raise(signal), 0);
    EXPECT_TRUE(readable(pipe.readFd())) << signal;
    EXPECT_TRUE(pipe.drain());
    EXPECT_FALSE(readable(pipe.readFd())) << "drained";
  }
}

TEST(SignalPipe, TheHandlerLeavesErrnoAsItWasEvenWhenThePipeIsFull) {
  const SignalPipe pipe({SIGUSR1}, SignalPipe::Interrupted::Restart);
  // One page of pipe, filled by as many signals: the next write fails with EAGAIN.
  const int size = ::fcntl(pipe.readFd(), F_SETPIPE_SZ, 4096);
  ASSERT_GT(size, 0);
  for (int i = 0; i < size; ++i) ::raise(SIGUSR1);
  for (const int before : {0, EDOM, EINTR}) {
    errno = before;
    ::raise(SIGUSR1);
    EXPECT_EQ(errno, before);
  }
}

TEST(SignalPipe, ABurstIsReadAsOneAndNothingWaitingReadsAsNoSignal) {
  SignalPipe pipe({SIGUSR1}, SignalPipe::Interrupted::Fail);
  for (int i = 0; i < 5; ++i) ::raise(SIGUSR1);
  EXPECT_TRUE(pipe.drain());
  EXPECT_FALSE(pipe.drain());
}

TEST(SignalPipe, InterruptedCallsRestartOrFailAsAsked) {
  for (const auto& [interrupted, restart] : {std::pair{SignalPipe::Interrupted::Restart, true},
                                             std::pair{SignalPipe::Interrupted::Fail, false}}) {
    const SignalPipe pipe({SIGUSR1}, interrupted);
    EXPECT_EQ((actionOf(SIGUSR1).sa_flags & SA_RESTART) != 0, restart);
  }
}

TEST(SignalPipe, OneAtATimeAndTheDefaultsComeBackWithItsEnd) {
  {
    const SignalPipe pipe({SIGUSR1, SIGUSR2}, SignalPipe::Interrupted::Restart);
    EXPECT_NE(actionOf(SIGUSR2).sa_handler, SIG_DFL);
    EXPECT_THROW(SignalPipe({SIGHUP}, SignalPipe::Interrupted::Restart), std::logic_error);
  }
  EXPECT_EQ(actionOf(SIGUSR1).sa_handler, SIG_DFL);
  EXPECT_EQ(actionOf(SIGUSR2).sa_handler, SIG_DFL);
  EXPECT_EQ(actionOf(SIGHUP).sa_handler, SIG_DFL) << "the refused second one installed nothing";
  const SignalPipe again({SIGUSR1}, SignalPipe::Interrupted::Restart);
  EXPECT_GE(again.readFd(), 0);
}

}  // namespace
}  // namespace twticker
