// The ticker window: its stored layout, its lines and controls.
#include "ui/ticker_window.h"

#include <QFont>
#include <QFontDatabase>

#include "platform/big5_qt.h"
#include "ui/code_field.h"
#include "ui/long_code_entry.h"
#include "ui/push_button.h"
#include "ui/quote_line.h"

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

TickerWindow::TickerWindow(HandlerGuard& guard) : QWidget(nullptr), m_guard(guard) {
  createWindow();
  createQuoteLines();
  createControls();
  connectHandlers();
}

// The QWidget deletes its children: the quote lines, the controls and, with the query button,
// the long-code entry.
TickerWindow::~TickerWindow() = default;

void TickerWindow::createWindow() {
  setObjectName(QStringLiteral("tickerWindow"));
  setFont(windowFont());
  // Left and top place the outer frame; the client area inside it is 442 x 62.
  move(kLeft, kTop);
  resize(kClientWidth, kClientHeight);
}

void TickerWindow::createQuoteLines() {
  using Sizing = QuoteLine::Sizing;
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
        new QuoteLine("Label" + QByteArray::number(place.slot), place.geometry, place.sizing, this);
    line->setObjectName(QStringLiteral("quoteLine%1").arg(place.slot));
    m_quoteLines.at(static_cast<std::size_t>(place.slot - 1)) = line;
  }
}

void TickerWindow::createControls() {
  m_queryButton = new PushButton(big5::decode(kQueryCaption), {152, 32, 75, 25}, this);
  m_codeField = new CodeField(this);
  m_codeField->setGeometry(0, 32, 121, 21);
  m_codeField->setAccessibleName(tr("Stock code"));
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

void TickerWindow::showColours(bool on) {
  for (QuoteLine* line : m_quoteLines) line->showColours(on);
}

void TickerWindow::connectHandlers() {
  connect(m_queryButton, &QPushButton::clicked, this, &TickerWindow::queryRequested);
  connect(m_closeButton, &QPushButton::clicked, this, &TickerWindow::closeRequested);
  connect(m_codeField, &CodeField::changed, this, &TickerWindow::onCodeEdited);
  m_longCodeEntry =
      new LongCodeEntry(m_guard, *m_queryButton, *m_codeField, [this] { emit queryRequested(); });
}

}  // namespace twticker
