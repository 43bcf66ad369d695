// The ticker's one window: six quote lines, the code field with its Query button, Close, and the
// pollers that keep the lines and the caption current.
//
// Where each quote slot stands (slot 5 is the query slot, polling the code typed in the field):
//
//            x 0            x 120           x 248
//   top      slot 1         slot 2          slot 3
//   bottom   slot 4         slot 6          slot 5
//   y 32     code field     Query (x 152)   Close
//
// Slots 1-4 and 6 poll the five codes of set.ini in key order (key 5 feeds slot 6); poller 7
// fetches the home page for the market index in the caption.
#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "core/alert_settings.h"
#include "core/profile.h"
#include "platform/desktop_notifier.h"
#include "platform/http_client.h"
#include "platform/interval_timer.h"
#include "quotes/poll_cycle.h"
#include "ui/hidden_elements.h"

namespace twticker {

class Big5Label;
class CodeField;
class LongCodeEntry;
class PriceAlerts;
class PushButton;
class Session;
class TrayIcon;

struct TickerWindowOptions {
  std::string settingsPath;                   // set.ini, read once as the window is built
  int timeOut = HttpClient::kDefaultTimeOut;  // ms allowed to each phase of every fetch
  int periodDivisor = 1;  // every poller's period and first interval divided by this (tests)
  // Where price alerts go when set.ini has [Alerts]; none: the desktop's notifications (tests
  // record them here instead).
  AlertNotifier* alertNotifier = nullptr;
  // The malformed [Alerts] entries at start, and alerts that have nowhere else to go.
  std::function<void(const std::string& line)> stderrLine = &writeStderrLine;
  // The user's autostart entry that the tray menu's "Start at login" writes or removes, with the
  // program it starts; empty: no such item.
  std::string autostartEntry;
  std::string executablePath;
};

// One poller's own timer and HTTP client; its row in kPollerRows says what it fetches.
struct Poller {
  explicit Poller(Session& session) : client(session) {}

  IntervalTimer timer;
  HttpClient client;
};

class TickerWindow : public QWidget {
  Q_OBJECT
 public:
  // Every handler of the window, its pollers and its tray runs guarded by `session`, which
  // outlives the window.
  TickerWindow(Session& session, const TickerWindowOptions& options);
  ~TickerWindow() override;

  static constexpr int kLeft = 400;
  static constexpr int kTop = 688;
  static constexpr int kClientWidth = 442;
  static constexpr int kClientHeight = 62;
  static constexpr int kQuerySlot = 5;
  static constexpr int kIndexPoller = 7;
  static constexpr int kQuoteSlotCount = 6;
  static constexpr int kConfiguredCodeCount = 5;

  // Poller 1..7, as numbered in kPollerRows.
  Poller& poller(int number) { return m_pollers.at(static_cast<std::size_t>(number - 1)); }
  // What the Close button does: stop all seven pollers, then close the window, which ends the
  // program. The end signals (SIGTERM, SIGINT, SIGHUP) end it the same way.
  void stopPollersAndClose();

  // The quote line of slot 1..6.
  Big5Label* quoteLine(int slot) const {
    return m_quoteLines.at(static_cast<std::size_t>(slot - 1));
  }

  // Visible controls beside the quote lines (created after them, so lying above them).
  PushButton* queryButton() const { return m_queryButton; }
  CodeField* codeField() const { return m_codeField; }
  PushButton* closeButton() const { return m_closeButton; }

  // Hidden elements: never shown, never focused, taking no room. Each starts with a stored text
  // that the running program replaces.
  // "Update TIME:  " and the time of slot 1's or 6's page.
  ByteText& updateTimeText() { return m_updateTimeText; }
  const ByteText& updateTimeText() const { return m_updateTimeText; }
  // The index text, copied into the caption.
  ByteText& marketIndexText() { return m_marketIndexText; }
  const ByteText& marketIndexText() const { return m_marketIndexText; }
  // The configured codes of slots 1, 2, 3, 4 and 6, from keys 1..5 of set.ini.
  std::array<ByteText, kConfiguredCodeCount>& configuredCodes() { return m_configuredCodes; }
  const std::array<ByteText, kConfiguredCodeCount>& configuredCodes() const {
    return m_configuredCodes;
  }
  // Slot 1's previous transfer, "N bytes of M received".
  StatusBar& transferStatus() { return m_transferStatus; }
  const StatusBar& transferStatus() const { return m_transferStatus; }
  CaptionText& caption() { return m_caption; }
  const CaptionText& caption() const { return m_caption; }

  TrayIcon* trayIcon() const { return m_trayIcon.get(); }

  // New settings in force at once: a changed code re-points its line at the line's next tick,
  // the colours repaint, the alerts start over with `alerts` (none without [Alerts]) and every
  // fetch from the next one on goes to the new host. Nothing else restarts.
  void applySettings(const TickerSettings& ticker, AlertSettings alerts);
  const TickerSettings& settings() const { return m_settings; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Asks the application to end once control is back in the main loop; tests count the calls.
  virtual void endApplication();

 private:
  // What set.ini holds for the window, read from it once.
  struct Settings {
    TickerSettings ticker;
    AlertSettingsRead alerts;
  };
  static Settings loadSettings(const std::string& path);
  TickerWindow(Session& session, const TickerWindowOptions& options, Settings settings);

  void createWindow();
  void createQuoteLines();
  void createControls();
  void wirePollers();
  void connectHandlers();
  void createPriceAlerts(const TickerWindowOptions& options, AlertSettingsRead alerts);
  // Where alerts go: the notifier the options named, else the desktop's, made on first use.
  AlertNotifier& alertNotifier();
  void wheelTurned(QWheelEvent* event);
  // The text element each poller reads its code from; null for the market index.
  const TextElement* codeSourceOf(int poller) const;

  void onCreated();
  void onPollerTimeout(int poller);
  void onQueryClicked();
  void onCloseClicked();
  void onCodeEdited();
  void onWheelTowardUser();
  void onSlot1AboutToSend();

  // Their order is the shutdown order, last declared first (see ~TickerWindow): the price
  // alerts and their notifier, the poll cycle, the tray icon, the pollers, the hidden elements;
  // the child widgets (lines, controls, the long-code entry) go last, with the QWidget. Keep it.
  Session& m_session;
  // Owned by the window as its children.
  PushButton* m_queryButton = nullptr;
  CodeField* m_codeField = nullptr;
  PushButton* m_closeButton = nullptr;

  ByteText m_updateTimeText{"TIME"};
  ByteText m_marketIndexText{"Label7"};
  std::array<ByteText, kConfiguredCodeCount> m_configuredCodes{ByteText{"Edit1"}, ByteText{"Edit2"},
                                                               ByteText{"Edit3"}, ByteText{"Edit4"},
                                                               ByteText{"Edit6"}};
  StatusBar m_transferStatus;
  CaptionText m_caption{*this, "Test"};

  std::array<Big5Label*, kQuoteSlotCount> m_quoteLines{};  // by slot: [0] is slot 1
  std::array<Poller, kPollerCount> m_pollers;              // by number: [0] is poller 1
  std::unique_ptr<TrayIcon> m_trayIcon;  // leaves the tray before the pollers are destroyed

  const int m_timeOut;
  const int m_periodDivisor;
  TickerSettings m_settings;
  PollCycle m_cycle;
  LongCodeEntry* m_longCodeEntry = nullptr;  // owned by the query button
  int m_wheelDelta = 0;                      // wheel units turned since the last full notch
  // Only with [Alerts] in set.ini; gone before the poll cycle and the tray they use.
  std::unique_ptr<DesktopNotifier> m_desktopNotifier;
  std::unique_ptr<PriceAlerts> m_priceAlerts;
  AlertNotifier* m_alertNotifier = nullptr;  // from the options; none: the desktop's
  std::function<void(const std::string& line)> m_stderrLine;
};

}  // namespace twticker
