// The ticker window: its stored layout, its hidden elements and the pollers' parts.
#include "ui/ticker_window.h"

#include <QFont>
#include <QFontDatabase>

#include "platform/big5_qt.h"
#include "platform/tray_icon.h"
#include "quotes/price_alerts.h"
#include "ui/big5_label.h"
#include "ui/code_field.h"
#include "ui/long_code_entry.h"
#include "ui/push_button.h"

namespace twticker {

namespace {

// The Query button's caption "查詢", kept as the Big5 bytes the window stores.
const QByteArray kQueryCaption = QByteArrayLiteral("\xAC\x64\xB8\xDF");

// "MS Sans Serif" at 11 pixels where it is installed, else the desktop's sans-serif at 8 points;
// characters the font lacks, the Chinese ones above all, come from fontconfig's fallback fonts.
QFont windowFont() {
  const QString stored = QStringLiteral("MS Sans Serif");
  if (QFontDatabase::families().contains(stored)) {
    QFont font(stored);
    font.setPixelSize(11);
    return font;
  }
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(8);
  return font;
}

}  // namespace

TickerWindow::Settings TickerWindow::loadSettings(const std::string& path) {
  const Profile profile = Profile::load(path);
  return {readSettings(profile), readAlertSettings(profile)};
}

TickerWindow::TickerWindow(Session& session, const TickerWindowOptions& options)
    : TickerWindow(session, options, loadSettings(options.settingsPath)) {}

TickerWindow::TickerWindow(Session& session, const TickerWindowOptions& options, Settings settings)
    : QWidget(nullptr),
      m_session(session),
      m_pollers{{Poller(session), Poller(session), Poller(session), Poller(session),
                 Poller(session), Poller(session), Poller(session)}},
      m_timeOut(options.timeOut),
      m_periodDivisor(options.periodDivisor < 1 ? 1 : options.periodDivisor),
      m_settings(std::move(settings.ticker)),
      m_cycle(session, m_updateTimeText, m_caption, m_settings.server),
      m_alertNotifier(options.alertNotifier),
      m_stderrLine(options.stderrLine) {
  static_assert(kPollerCount == 7, "one Poller(session) above for each poller");
  m_cycle.setPeriodDivisor(m_periodDivisor);
  createWindow();
  createQuoteLines();
  createControls();
  wirePollers();
  connectHandlers();
  // In the notification area before the window is first shown and before any timer is armed.
  m_trayIcon = std::make_unique<TrayIcon>(m_session, *this, windowIcon());
  // The tray menu's Quit ends the program as the Close button does.
  connect(m_trayIcon.get(), &TrayIcon::quitRequested, this, &TickerWindow::onCloseClicked);
  if (!options.autostartEntry.empty()) {
    m_trayIcon->offerStartAtLogin(options.autostartEntry, options.executablePath);
  }
  // The tray's tooltip says what the market is doing, when the home page says it.
  m_cycle.setMarketListener([this](MarketState market) {
    const std::string_view words = marketWords(market);
    m_trayIcon->setMarketWords(QString::fromUtf8(words.data(), static_cast<int>(words.size())));
  });
  createPriceAlerts(options, std::move(settings.alerts));
  onCreated();
}

// The members go in the reverse of their declaration order, which is the shutdown order:
// - the price alerts and their desktop notifier, once the poll cycle has let go of them here;
// - the poll cycle;
// - the tray icon, which leaves the tray while the window and its pollers are still whole;
// - the pollers: a fetch still waiting in one of them is abandoned (see platform/http_client.h);
// - the hidden elements and the caption;
// and then the QWidget deletes its children: the quote lines, the controls and, with the query
// button, the long-code entry.
TickerWindow::~TickerWindow() { m_cycle.setPriceAlerts(nullptr); }

void TickerWindow::createWindow() {
  setObjectName(QStringLiteral("tickerWindow"));
  setFont(windowFont());
  // Left and top place the outer frame; the client area inside it is 442 x 62.
  move(kLeft, kTop);
  resize(kClientWidth, kClientHeight);
}

void TickerWindow::createQuoteLines() {
  using Sizing = Big5Label::Sizing;
  struct Place {
    int slot;
    QRect geometry;
    Sizing sizing;
  };
  // In stacking order, later over earlier: slot 2 covers slot 1 as far as its text reaches,
  // slot 6 covers slot 4 from x 120 on. Each line shows "Label" and its slot until first polled.
  constexpr std::array<Place, kQuoteSlotCount> places{{
      {1, {0, 1, 153, 17}, Sizing::Fixed},
      {2, {120, 2, 32, 13}, Sizing::FollowText},
      {3, {248, 2, 153, 17}, Sizing::Fixed},
      {5, {248, 16, 153, 17}, Sizing::Fixed},
      {4, {0, 16, 153, 13}, Sizing::Fixed},
      {6, {120, 16, 129, 17}, Sizing::Fixed},
  }};
  for (const Place& place : places) {
    auto* line =
        new Big5Label("Label" + QByteArray::number(place.slot), place.geometry, place.sizing, this);
    line->setObjectName(QStringLiteral("quoteLine%1").arg(place.slot));
    // [Display] Colors=1: red for a rise, green for a fall.
    line->showColours(m_settings.colours);
    m_quoteLines.at(static_cast<std::size_t>(place.slot - 1)) = line;
  }
}

void TickerWindow::createControls() {
  m_queryButton = new PushButton(big5::decode(kQueryCaption), {152, 32, 75, 25}, this);
  m_codeField = new CodeField(this);
  m_codeField->setGeometry(0, 32, 121, 21);
  m_codeField->setAccessibleName(QStringLiteral("Stock code"));
  m_closeButton = new PushButton(QStringLiteral("Close"), {248, 32, 75, 25}, this);

  m_queryButton->setObjectName(QStringLiteral("queryButton"));
  m_codeField->setObjectName(QStringLiteral("codeField"));
  m_closeButton->setObjectName(QStringLiteral("closeButton"));

  setTabOrder(m_queryButton, m_codeField);
  setTabOrder(m_codeField, m_closeButton);
  // The first control in the tab order takes the focus when the window first shows.
  m_queryButton->setFocus(Qt::OtherFocusReason);

  // Wheel turns reach the window whichever control lies under the pointer.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    child->installEventFilter(this);
  }
}

const TextElement* TickerWindow::codeSourceOf(int poller) const {
  if (poller == kIndexPoller) return nullptr;
  if (poller == kQuerySlot) return m_codeField;
  // Slots 1-4 take configured codes 1-4, slot 6 the fifth.
  const int code = poller < kQuerySlot ? poller : poller - 1;
  return &m_configuredCodes.at(static_cast<std::size_t>(code - 1));
}

void TickerWindow::wirePollers() {
  // One row of kPollerRows each: the poller's timer, client, output and code source go to the
  // poll cycle, and its timer's ticks come back to the one tick handler with its number.
  for (int n = 1; n <= kPollerCount; ++n) {
    TextElement* output =
        n == kIndexPoller ? static_cast<TextElement*>(&m_marketIndexText) : quoteLine(n);
    m_cycle.setParts(n, {&poller(n).timer, &poller(n).client, output, codeSourceOf(n)});
    connect(&poller(n).timer, &IntervalTimer::timeout, this, [this, n] { onPollerTimeout(n); });
  }
}

void TickerWindow::createPriceAlerts(const TickerWindowOptions& options, AlertSettingsRead alerts) {
  // Told once at start, never in a box: the rest of set.ini works as it would without them.
  for (const std::string& message : alerts.messages) options.stderrLine(message);
  if (!alerts.settings.enabled) return;
  m_priceAlerts = std::make_unique<PriceAlerts>(std::move(alerts.settings), alertNotifier(),
                                                options.stderrLine);
  m_cycle.setPriceAlerts(m_priceAlerts.get());
}

AlertNotifier& TickerWindow::alertNotifier() {
  if (m_alertNotifier != nullptr) return *m_alertNotifier;
  if (!m_desktopNotifier) {
    m_desktopNotifier = std::make_unique<DesktopNotifier>(
        QDBusConnection::sessionBus(),
        [this](const QString& summary, const QString& body) {
          return m_trayIcon != nullptr && m_trayIcon->showMessage(summary, body);
        },
        m_stderrLine);
  }
  return *m_desktopNotifier;
}

void TickerWindow::connectHandlers() {
  connect(m_queryButton, &QPushButton::clicked, this, &TickerWindow::onQueryClicked);
  connect(m_closeButton, &QPushButton::clicked, this, &TickerWindow::onCloseClicked);
  connect(m_codeField, &CodeField::changed, this, &TickerWindow::onCodeEdited);
  m_longCodeEntry =
      new LongCodeEntry(m_session, *m_queryButton, *m_codeField, [this] { onQueryClicked(); });
  connect(&poller(1).client, &HttpClient::aboutToSend, this, &TickerWindow::onSlot1AboutToSend);
}

}  // namespace twticker
