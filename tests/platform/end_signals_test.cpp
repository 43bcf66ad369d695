// The end signals: each comes back as a call from the event loop, never from inside the handler,
// and the default actions return once the handlers are gone.
#include "platform/end_signals.h"
#include "platform/handler_guard.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <string>

namespace twticker {
namespace {

class EndSignalsTest : public ::testing::TestWithParam<int> {};

// Installed, used and removed twice in the same process, as each case runs alone under ctest:
// what the first instance leaves behind (its pipe taken for installed, a handler left in place)
// shows in the second.
TEST_P(EndSignalsTest, SignalBecomesOneCallFromTheEventLoop) {
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("instance " + std::to_string(round));
    int calls = 0;
    {
      HandlerGuard guard;
      EndSignals endSignals(guard, [&] { ++calls; });
      ASSERT_EQ(::raise(GetParam()), 0);
      EXPECT_EQ(calls, 0) << "called inside the signal handler";
      QElapsedTimer waited;
      waited.start();
      while (calls == 0 && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
      }
      EXPECT_EQ(calls, 1);
    }
    struct sigaction now {};
    ASSERT_EQ(::sigaction(GetParam(), nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace twticker
