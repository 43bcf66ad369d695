// SIGTERM, SIGINT and SIGHUP as an ordinary event: the handler only writes a byte into a pipe,
// and the event loop reads it and calls back, so that the program ends as its Close button does.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>

#include "core/signal_pipe.h"

namespace twticker {

class HandlerGuard;

class EndSignals : public QObject {
  Q_OBJECT
 public:
  // Installs the handlers; `onEnd` runs guarded by `guard` from the event loop, at whatever
  // level it is running (inside a fetch too: see platform/http_client.h), once per signal that
  // arrives. One instance at a time.
  EndSignals(HandlerGuard& guard, std::function<void()> onEnd, QObject* parent = nullptr);
  // Restores the default actions and closes the pipe.
  ~EndSignals() override;
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

 private:
  void onPipeReadable();

  HandlerGuard& m_guard;
  std::function<void()> m_onEnd;
  SignalPipe m_pipe;
  QSocketNotifier* m_notifier = nullptr;
};

}  // namespace twticker
