// The running ticker: set.ini read at start, the window, the seven pollers in their one poll
// cycle, the tray, the price alerts and, when asked, the keeper that applies set.ini again when it
// changes. main() makes one; the window is only its view.
//
// Slots 1-4 and 6 poll the five codes of set.ini in key order (key 5 feeds slot 6); slot 5, the
// query slot, polls the code typed in the window's field; poller 7 fetches the home page for the
// market index in the caption.
#pragma once

#include <QObject>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/alert_settings.h"
#include "core/config_search.h"
#include "core/line_writer.h"
#include "core/local_relay.h"
#include "core/profile.h"
#include "core/relay_starter.h"
#include "platform/desktop_notifier.h"
#include "platform/http_client.h"
#include "platform/interval_timer.h"
#include "platform/program_start.h"
#include "quotes/holdings_book.h"
#include "quotes/holdings_fetcher.h"
#include "quotes/poll_cycle.h"
#include "ui/hidden_elements.h"
#include "ui/ticker_window.h"

namespace twticker {

class FetchFailures;
class DayChartHover;
class DayChartPopup;
class PriceAlerts;
class HandlerGuard;
class SettingsKeeper;
class TrayIcon;

struct TickerOptions {
  std::string settingsPath;                   // set.ini, read as the ticker is made
  int timeOut = HttpClient::kDefaultTimeOut;  // ms allowed to each phase of every fetch
  int periodDivisor = 1;  // every poller's period and first interval divided by this (tests)
  // Where price alerts go when set.ini has [Alerts]; none: the desktop's notifications (tests
  // record them here instead).
  AlertNotifier* alertNotifier = nullptr;
  // The malformed [Alerts] entries at start, and alerts that have nowhere else to go.
  LineWriter lineWriter = &writeStderrLine;
  // The user's autostart entry that the tray menu's "Start at login" writes or removes, with the
  // program it starts; empty: no such item.
  std::string autostartEntry;
  std::string executablePath;
  // The settings window in the menus, and set.ini watched and applied while the ticker runs.
  bool keepSettings = false;
  ConfigEnvironment environment = systemConfigEnvironment();
  // The relay started once when this machine's relay port refuses a fetch (core/relay_starter.h):
  // its program, empty for none; how it is started and the clock of its grace (tests record the
  // start and move the clock instead).
  std::string relayProgram;
  std::uint16_t relayPort = kRelayPort;  // the port on this machine that is the relay's
  RelayStarter::Launcher relayLauncher = &startDetachedProgram;
  RelayStarter::Clock clock = &std::chrono::steady_clock::now;
};

// One poller's own timer and HTTP client; its row in kPollerRows says what it fetches.
struct Poller {
  explicit Poller(HandlerGuard& guard) : client(guard) {}

  IntervalTimer timer;
  HttpClient client;
};

class Ticker : public QObject {
  Q_OBJECT
 public:
  // Every handler of the ticker, its window, its pollers and its tray runs guarded by
  // `guard`, which outlives the ticker. The window is built but not shown.
  Ticker(HandlerGuard& guard, const TickerOptions& options);
  ~Ticker() override;

  static constexpr int kQuerySlot = 5;
  static constexpr int kIndexPoller = 7;
  static constexpr int kConfiguredCodeCount = 5;

  TickerWindow& window() { return m_window; }
  const TickerWindow& window() const { return m_window; }

  // Poller 1..7, as numbered in kPollerRows.
  Poller& poller(int number) { return m_pollers.at(static_cast<std::size_t>(number - 1)); }

  // What the Close button and the tray's Quit do: stop all seven pollers, then close the window,
  // which ends the program. The end signals (SIGTERM, SIGINT, SIGHUP) end it the same way.
  void stopPollersAndClose();

  // Hidden elements: never shown. Each starts with a stored text that the pollers replace.
  // "Update TIME:  " and the time of slot 1's or 6's page.
  const HiddenText& updateTimeText() const { return m_updateTimeText; }
  // The index text, copied into the caption.
  const HiddenText& marketIndexText() const { return m_marketIndexText; }
  // The configured codes of slots 1, 2, 3, 4 and 6, from keys 1..5 of set.ini.
  const std::array<HiddenText, kConfiguredCodeCount>& configuredCodes() const {
    return m_configuredCodes;
  }
  // Slot 1's previous transfer, "N bytes of M received".
  const StatusBar& transferStatus() const { return m_transferStatus; }

  TrayIcon* trayIcon() const { return m_trayIcon.get(); }
  // The holdings of set.ini priced by the lines, and the fetcher of those no line polls.
  const HoldingsBook& holdings() const { return m_holdingsBook; }
  HoldingsFetcher& holdingsFetcher() { return m_holdingsFetcher; }
  // The day chart's popup that resting on a line opens (app/ticker_day_chart.cpp).
  DayChartPopup& dayChartPopup() const { return *m_dayChartPopup; }
  // Only with keepSettings in the options.
  SettingsKeeper* settingsKeeper() const { return m_settingsKeeper.get(); }

  // New settings in force at once: a changed code's line says 稍候 and is fetched within moments
  // (then at its own period again), the colours repaint, failures go to boxes or to their lines,
  // the alerts start over with `alerts` (none without [Alerts]) and every fetch from the next one
  // on goes to the new host. Nothing else restarts.
  void applySettings(const TickerSettings& ticker, AlertSettings alerts);
  const TickerSettings& settings() const { return m_settings; }

 protected:
  // Asks the application to end once control is back in the main loop; tests count the calls.
  virtual void endApplication();

 private:
  // What set.ini holds for the ticker, read from it at start.
  struct Settings {
    TickerSettings ticker;
    AlertSettingsRead alerts;
    std::vector<std::string> holdingMessages;
  };
  static Settings loadSettings(const std::string& path);
  Ticker(HandlerGuard& guard, const TickerOptions& options, Settings settings);

  void wirePollers();
  void connectWindow();
  void createTray(const TickerOptions& options);
  void createFetchFailures(const TickerOptions& options);
  void pollSoon();
  void createPriceAlerts(AlertSettingsRead alerts);
  void createDayChart();
  // The day record of `code` from the quote site; none when it has none or the fetch failed.
  std::optional<QByteArray> fetchDayRecord(const QByteArray& code);
  void startAlerts(AlertSettings alerts);
  void createHoldings(const std::vector<std::string>& messages);
  bool isOnALine(const QByteArray& code) const;
  // Where alerts go: the notifier the options named, else the desktop's, made on first use.
  AlertNotifier& alertNotifier();
  // The text element each poller reads its code from; null for the market index.
  const TextElement* codeSourceOf(int poller) const;

  void onCreated();
  void onPollerTimeout(int poller);
  void onQueryRequested();
  void onSlot1AboutToSend();

  HandlerGuard& m_guard;
  const int m_timeOut;
  const int m_periodDivisor;
  AlertNotifier* const m_alertNotifier;  // from the options; none: the desktop's
  const LineWriter m_lineWriter;
  TickerSettings m_settings;

  // The shutdown order is the reverse of this order, last declared first:
  // - the day chart's hover, its popup and the popup's fetch (a fetch still waiting is abandoned);
  // - the settings keeper, with any settings window still open;
  // - the price alerts, then their desktop notifier (the poll cycle has let go of them in
  //   ~Ticker);
  // - the handling of failed fetches (the poll cycle has let go of it in ~Ticker);
  // - the fetcher of held codes on no line, as a poller would go;
  // - the poll cycle;
  // - the tray icon, which leaves the tray while the window and the pollers are still whole;
  // - the holdings' book, which the cycle and the fetcher write into;
  // - the pollers: a fetch still waiting in one of them is abandoned (see
  //   platform/http_client.h);
  // - the hidden elements;
  // - the window, with its lines, its controls and its caption.
  TickerWindow m_window;
  HiddenText m_updateTimeText{"TIME"};
  HiddenText m_marketIndexText{"Label7"};
  std::array<HiddenText, kConfiguredCodeCount> m_configuredCodes{
      HiddenText{"Edit1"}, HiddenText{"Edit2"}, HiddenText{"Edit3"}, HiddenText{"Edit4"},
      HiddenText{"Edit6"}};
  StatusBar m_transferStatus;
  std::array<Poller, kPollerCount> m_pollers;  // by number: [0] is poller 1
  HoldingsBook m_holdingsBook;
  std::unique_ptr<TrayIcon> m_trayIcon;
  PollCycle m_cycle;
  HoldingsFetcher m_holdingsFetcher;
  std::unique_ptr<FetchFailures> m_fetchFailures;
  std::unique_ptr<DesktopNotifier> m_desktopNotifier;  // only once an alert needs the desktop
  std::unique_ptr<PriceAlerts> m_priceAlerts;          // only with [Alerts] in set.ini
  std::unique_ptr<SettingsKeeper> m_settingsKeeper;
  HttpClient m_dayChartClient;
  std::unique_ptr<DayChartPopup> m_dayChartPopup;
  std::unique_ptr<DayChartHover> m_dayChartHover;
};

}  // namespace twticker
