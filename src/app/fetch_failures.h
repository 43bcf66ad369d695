// What the ticker does with a failed fetch beside (or instead of) its error box: the relay beside
// the ticker started when its port refuses, the hint when it is not running, and with
// [Display] ErrorBoxes=0 the failure shown on its line and in its tooltip.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "core/profile.h"
#include "core/relay_starter.h"
#include "quotes/poll_cycle.h"

namespace twticker {

class TrayIcon;

class FetchFailures : public FetchWatcher {
 public:
  // `server` gives the host the pollers ask now; `pollSoon` asks every running poller again in a
  // moment (once the relay has been started); `tray`, when there is one, shows the hint too.
  FetchFailures(RelayStarter starter, std::function<std::optional<ServerAddress>()> server,
                std::function<void()> pollSoon, TrayIcon* tray);

  // false: each failure is shown on its line instead of in an error box.
  void setErrorBoxes(bool on) { m_errorBoxes = on; }

  void answered(int poller) override;
  bool failed(int poller, const QByteArray& code, const FetchError& error,
              TextElement& label) override;

  // "quote-relay is not running" and the command that turns it on, while that is so; else empty.
  QString hint() const;

 private:
  void showHint();

  RelayStarter m_starter;
  std::function<std::optional<ServerAddress>()> m_server;
  std::function<void()> m_pollSoon;
  TrayIcon* m_tray;
  bool m_errorBoxes = true;
};

}  // namespace twticker
