// The end signals through the self-pipe: async-signal-safe in the handler, ordinary code after.
#include "platform/end_signals.h"

#include <signal.h>

#include <utility>

#include "platform/handler_guard.h"

namespace twticker {

EndSignals::EndSignals(HandlerGuard& guard, std::function<void()> onEnd, QObject* parent)
    : QObject(parent),
      m_guard(guard),
      m_onEnd(std::move(onEnd)),
      m_pipe({SIGTERM, SIGINT, SIGHUP}, SignalPipe::Interrupted::Restart) {
  m_notifier = new QSocketNotifier(m_pipe.readFd(), QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::onPipeReadable);
}

// The notifier stops watching before the pipe closes with its member.
EndSignals::~EndSignals() { m_notifier->setEnabled(false); }

void EndSignals::onPipeReadable() {
  if (!m_pipe.drain()) return;
  m_guard.guarded([&] { m_onEnd(); });
}

}  // namespace twticker
