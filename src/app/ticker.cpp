// The running ticker: its parts made and wired, the pollers' ticks, Query and Close, slot 1's
// transfer status, and new settings taken while it runs.
#include "app/ticker.h"

#include "app/fetch_failures.h"
#include "app/settings_keeper.h"
#include "core/texts.h"
#include "platform/handler_guard.h"
#include "platform/quote_words.h"
#include "platform/tray_icon.h"
#include "quotes/price_alerts.h"
#include "ui/code_field.h"
#include "ui/day_chart_hover.h"
#include "ui/day_chart_popup.h"
#include "ui/quote_line.h"

namespace twticker {

namespace {

constexpr int kFirstInterval = 1000;  // ms before a poller's first tick
// ms from a code's change to its line's first fetch: at once, yet after the settings are in force.
constexpr int kChangedCodeDelay = 100;
// ms from starting the relay to the pollers' next try: it listens within moments, and a refusal
// after RelayStarter::kStartGrace counts as not running.
constexpr int kRelayRetryDelay = 1500;
static_assert(kRelayRetryDelay > RelayStarter::kStartGrace.count());

QByteArray bytes(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

Ticker::Settings Ticker::loadSettings(const std::string& path) {
  const Profile profile = Profile::load(path);
  return {readSettings(profile), readAlertSettings(profile), readHoldings(profile).messages};
}

Ticker::Ticker(HandlerGuard& guard, const TickerOptions& options)
    : Ticker(guard, options, loadSettings(options.settingsPath)) {}

Ticker::Ticker(HandlerGuard& guard, const TickerOptions& options, Settings settings)
    : m_guard(guard),
      m_timeOut(options.timeOut),
      m_periodDivisor(options.periodDivisor < 1 ? 1 : options.periodDivisor),
      m_alertNotifier(options.alertNotifier),
      m_lineWriter(options.lineWriter),
      m_settings(std::move(settings.ticker)),
      m_window(guard),
      m_pollers{{Poller(guard), Poller(guard), Poller(guard), Poller(guard), Poller(guard),
                 Poller(guard), Poller(guard)}},
      m_holdingsBook(m_settings.holdings),
      m_cycle(guard, m_updateTimeText, m_window.caption(), m_settings.server),
      m_holdingsFetcher(guard, m_holdingsBook,
                        [this](const QByteArray& code) { return isOnALine(code); }),
      m_dayChartClient(guard) {
  static_assert(kPollerCount == 7, "one Poller(guard) above for each poller");
  m_cycle.setPeriodDivisor(m_periodDivisor);
  m_window.showColours(m_settings.colours);
  wirePollers();
  connectWindow();
  createTray(options);
  createFetchFailures(options);
  createPriceAlerts(std::move(settings.alerts));
  createHoldings(settings.holdingMessages);
  createDayChart();
  if (options.keepSettings) {
    SettingsKeeperOptions keeping;
    keeping.settingsPath = options.settingsPath;
    keeping.executablePath = options.executablePath;
    keeping.autostartEntry = options.autostartEntry;
    keeping.environment = options.environment;
    keeping.lineWriter = options.lineWriter;
    m_settingsKeeper = std::make_unique<SettingsKeeper>(guard, *this, std::move(keeping));
  }
  onCreated();
}

Ticker::~Ticker() {
  // The keeper first, so that no settings come in while the rest goes; the cycle lets go of the
  // alerts before they go.
  m_settingsKeeper.reset();
  m_cycle.setPriceAlerts(nullptr);
  m_cycle.setHoldings(nullptr);
  m_holdingsBook.setDayGainAlert(std::nullopt, nullptr);
  m_cycle.setFetchWatcher(nullptr);
}

const TextElement* Ticker::codeSourceOf(int poller) const {
  if (poller == kIndexPoller) return nullptr;
  if (poller == kQuerySlot) return m_window.codeField();
  // Slots 1-4 take configured codes 1-4, slot 6 the fifth.
  const int code = poller < kQuerySlot ? poller : poller - 1;
  return &m_configuredCodes.at(static_cast<std::size_t>(code - 1));
}

void Ticker::wirePollers() {
  // One row of kPollerRows each: the poller's timer, client, output and code source go to the
  // poll cycle, and its timer's ticks come back to the one tick handler with its number.
  for (int n = 1; n <= kPollerCount; ++n) {
    TextElement* output =
        n == kIndexPoller ? static_cast<TextElement*>(&m_marketIndexText) : m_window.quoteLine(n);
    m_cycle.setParts(n, {&poller(n).timer, &poller(n).client, output, codeSourceOf(n)});
    connect(&poller(n).timer, &IntervalTimer::timeout, this, [this, n] { onPollerTimeout(n); });
  }
  connect(&poller(1).client, &HttpClient::aboutToSend, this, &Ticker::onSlot1AboutToSend);
}

void Ticker::connectWindow() {
  connect(&m_window, &TickerWindow::queryRequested, this, &Ticker::onQueryRequested);
  connect(&m_window, &TickerWindow::closeRequested, this, &Ticker::stopPollersAndClose);
  // Fetches in flight give up at once and write nothing (see platform/http_client.h), so the
  // program ends within moments of the window closing, whatever a server does.
  connect(&m_window, &TickerWindow::closed, this, &Ticker::endApplication);
}

void Ticker::createTray(const TickerOptions& options) {
  // In the notification area before the window is first shown and before any timer is armed.
  m_trayIcon = std::make_unique<TrayIcon>(m_guard, m_window, m_window.windowIcon());
  // The tray menu's Quit ends the program as the Close button does.
  connect(m_trayIcon.get(), &TrayIcon::quitRequested, this, &Ticker::stopPollersAndClose);
  if (!options.autostartEntry.empty()) {
    m_trayIcon->offerStartAtLogin(options.autostartEntry, options.executablePath);
  }
  // The tray's tooltip says what the market is doing, when the home page says it.
  m_cycle.setMarketListener(
      [this](MarketState market) { m_trayIcon->setMarketWords(marketText(market)); });
}

void Ticker::createFetchFailures(const TickerOptions& options) {
  RelayStarter starter(options.relayProgram, options.relayPort, options.relayLauncher, m_lineWriter,
                       options.clock);
  m_fetchFailures = std::make_unique<FetchFailures>(
      std::move(starter), [this] { return m_settings.server; }, [this] { pollSoon(); },
      m_trayIcon.get());
  m_fetchFailures->setErrorBoxes(m_settings.errorBoxes);
  m_cycle.setFetchWatcher(m_fetchFailures.get());
}

void Ticker::pollSoon() {
  // Every poller that runs asks again shortly; each takes up its own period at that tick.
  for (Poller& each : m_pollers) {
    if (each.timer.interval() != 0) each.timer.setInterval(kRelayRetryDelay / m_periodDivisor);
  }
}

void Ticker::createPriceAlerts(AlertSettingsRead alerts) {
  // Told once at start, never in a box: the rest of set.ini works as it would without them.
  for (const std::string& message : alerts.messages) m_lineWriter(message);
  startAlerts(std::move(alerts.settings));
}

void Ticker::createHoldings(const std::vector<std::string>& messages) {
  // Told at start like the alerts' messages; the rest of the holdings count as they are.
  for (const std::string& message : messages) m_lineWriter(message);
  m_cycle.setHoldings(&m_holdingsBook);
  m_holdingsFetcher.setServer(m_settings.server);
  m_holdingsFetcher.setPeriodDivisor(m_periodDivisor);
  m_holdingsBook.setTotalsListener(
      [this](const QString& words) { m_trayIcon->setHoldingTotals(words); });
}

bool Ticker::isOnALine(const QByteArray& code) const {
  const std::string_view asked(code.constData(), static_cast<std::size_t>(code.size()));
  for (const HiddenText& configured : m_configuredCodes) {
    const QByteArray text = configured.text();
    if (lowerAscii({text.constData(), static_cast<std::size_t>(text.size())}) == lowerAscii(asked))
      return true;
  }
  return false;
}

void Ticker::startAlerts(AlertSettings alerts) {
  m_cycle.setPriceAlerts(nullptr);
  m_priceAlerts.reset();
  m_holdingsBook.setDayGainAlert(alerts.enabled ? alerts.dayGainPercent : std::nullopt,
                                 alerts.dayGainPercent ? &alertNotifier() : nullptr);
  if (!alerts.enabled) return;
  m_priceAlerts = std::make_unique<PriceAlerts>(std::move(alerts), alertNotifier(), m_lineWriter);
  m_cycle.setPriceAlerts(m_priceAlerts.get());
}

AlertNotifier& Ticker::alertNotifier() {
  if (m_alertNotifier != nullptr) return *m_alertNotifier;
  if (!m_desktopNotifier) {
    m_desktopNotifier = std::make_unique<DesktopNotifier>(
        QDBusConnection::sessionBus(),
        [this](const QString& summary, const QString& body) {
          return m_trayIcon != nullptr && m_trayIcon->showMessage(summary, body);
        },
        m_lineWriter);
  }
  return *m_desktopNotifier;
}

void Ticker::onCreated() {
  m_guard.guarded([&] {
    for (std::size_t i = 0; i < m_configuredCodes.size(); ++i) {
      m_configuredCodes[i].setText(bytes(m_settings.codes[i]));
    }
    for (Poller& each : m_pollers) each.client.setTimeOut(m_timeOut);
    m_holdingsFetcher.client().setTimeOut(m_timeOut);
    m_holdingsFetcher.start();
    // Every poller but the query slot's, which waits for the Query button.
    for (int n = 1; n <= kPollerCount; ++n) {
      if (n != kQuerySlot) poller(n).timer.setInterval(kFirstInterval / m_periodDivisor);
    }
  });
}

void Ticker::onPollerTimeout(int number) {
  // The poller's number is the source of its reports: one box per poller at a time.
  m_guard.guarded([&] { m_cycle.tick(number); }, number);
}

void Ticker::onQueryRequested() {
  m_guard.guarded([&] {
    // Stopped first, so that the restart is a change even when the interval already is 1000:
    // every press restarts the one-second countdown.
    IntervalTimer& timer = poller(kQuerySlot).timer;
    timer.setInterval(0);
    timer.setInterval(kFirstInterval / m_periodDivisor);
  });
}

void Ticker::stopPollersAndClose() {
  m_guard.guarded([&] {
    // The market index first, then the quote slots in order.
    poller(kIndexPoller).timer.setInterval(0);
    for (int n = 1; n < kIndexPoller; ++n) poller(n).timer.setInterval(0);
    m_holdingsFetcher.stop();
    m_window.close();
  });
}

void Ticker::endApplication() { m_guard.requestApplicationEnd(); }

void Ticker::onSlot1AboutToSend() {
  // The counts still describe slot 1's previous fetch.
  m_guard.guarded([&] {
    const HttpClient& client = poller(1).client;
    m_transferStatus.setSimpleText(
        bytes(transferStatusText(client.bytesReceived(), client.bytesTotal())));
  });
}

void Ticker::applySettings(const TickerSettings& ticker, AlertSettings alerts) {
  // A changed line says so and is fetched within moments; a stopped one (after Close) stays so.
  for (std::size_t i = 0; i < m_configuredCodes.size(); ++i) {
    if (ticker.codes[i] == m_settings.codes[i]) continue;
    m_configuredCodes[i].setText(bytes(ticker.codes[i]));
    const int slot = i + 1 < kQuerySlot ? static_cast<int>(i) + 1 : static_cast<int>(i) + 2;
    if (poller(slot).timer.interval() != 0) {
      m_cycle.fetchSoon(slot, kChangedCodeDelay / m_periodDivisor);
    }
  }
  m_cycle.setServer(ticker.server);
  m_holdingsFetcher.setServer(ticker.server);
  m_holdingsBook.setSettings(ticker.holdings);
  m_window.showColours(ticker.colours);
  m_fetchFailures->setErrorBoxes(ticker.errorBoxes);
  m_dayChartPopup->showColours(ticker.colours);
  m_settings = ticker;
  // The alerts start over: thresholds already beyond notify again once, as at start.
  startAlerts(std::move(alerts));
}

}  // namespace twticker
