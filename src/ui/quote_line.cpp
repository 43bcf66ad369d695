// A quote line of the window: its Big5 bytes drawn, its tone, its state and its tooltip.
#include "ui/quote_line.h"

#include <QEvent>
#include <QTextDocument>
#include <algorithm>

#include "platform/big5_qt.h"
#include "platform/quote_words.h"

namespace twticker {

QuoteLine::QuoteLine(const QByteArray& text, const QRect& geometry, Sizing sizing, QWidget* parent)
    : QLabel(parent), m_sizing(sizing) {
  // Page bytes are shown as they are: "<b>" or "<img" are characters, not markup.
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setWordWrap(false);
  setIndent(0);
  setMargin(0);
  setContentsMargins(0, 0, 0, 0);
  // Opaque in the window's colour, so a later label covers an earlier one, background included.
  setBackgroundRole(QPalette::Window);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(geometry);
  setText(text);
}

// The Taiwan market's colours: red for a rise, green for a fall.
const QColor QuoteLine::kRiseColour{0xD0, 0x00, 0x00};
const QColor QuoteLine::kFallColour{0x00, 0x80, 0x00};
const QColor QuoteLine::kQuietColour{0x80, 0x80, 0x80};

void QuoteLine::setText(const QByteArray& text) {
  m_bytes = text;
  m_holdingWords.clear();
  QLabel::setText(big5::decode(text));
  if (m_sizing == Sizing::FollowText) fitToText();
  say(QLabel::text(), false);
  m_fullName.clear();
  if (m_tone != ChangeTone::Plain || m_state != QuoteState::Normal ||
      m_market != MarketState::Unknown) {
    m_tone = ChangeTone::Plain;
    m_state = QuoteState::Normal;
    m_market = MarketState::Unknown;
    applyTone();
  }
}

void QuoteLine::setFullName(const QByteArray& name) { m_fullName = name; }

void QuoteLine::setDetails(const QByteArray& code, const std::optional<QuoteDetails>& details) {
  // The code first, whatever the page names: a page that names nothing still says whose line
  // this is (a line that starts with its code says it already); the stock's whole name stands
  // where the line shows it cut.
  const QString named = big5::decode(code).simplified();
  const QString whole = lineWithFullName();
  const QString line = whole.isEmpty() ? QLabel::text().simplified() : whole;
  QString said = named.isEmpty() || line == named || line.startsWith(named + u' ')
                     ? line
                     : named + u' ' + line;
  if (!details) return say(said, !whole.isEmpty());
  m_state = details->state;
  m_market = details->market;
  // A price that is no trade says what it is.
  if (details->source == PriceSource::Bid) said += u' ' + tr("bid price");
  if (details->source == PriceSource::Reference) said += u' ' + tr("reference price");
  if (const QString words = detailsWords(*details); !words.isEmpty()) said += u' ' + words;
  if (const QString trouble = troubleWords(*details); !trouble.isEmpty()) said += u' ' + trouble;
  //: The best five: one row of bids, one of asks.
  said += depthRow(tr("Bid"), details->bids) + depthRow(tr("Ask"), details->asks);
  say(said, true);
  applyTone();
}

// "\n買 1010×23 1005×41": one side of the best five on a row of its own; nothing for an empty side.
QString QuoteLine::depthRow(const QString& side, const std::vector<DepthLevel>& levels) {
  if (levels.empty()) return {};
  QString row = u'\n' + side;
  for (const DepthLevel& level : levels) {
    const bool market = level.price.find_first_not_of("0.") == std::string::npos;
    row += u' ' + (market ? tr("market") : QString::fromLatin1(level.price)) + u'×' +
           QString::fromLatin1(level.lots);
  }
  return row;
}

QString QuoteLine::troubleWords(const QuoteDetails& details) const {
  QStringList parts;
  if (details.reason == kReasonUnreachable) {
    parts << tr("the quote service is out of reach");
  } else if (details.reason == kReasonBlocked) {
    parts << (details.waitMinutes
                  ? tr("the quote service seems to block the relay; asking again in %n minute(s)",
                       nullptr, *details.waitMinutes)
                  : tr("the quote service seems to block the relay"));
  } else if (details.reason == kReasonRefused) {
    parts << tr("the quote service's answers are refused");
  }
  if (!details.since.empty()) {
    parts << tr("last good quote at %1").arg(QString::fromLatin1(details.since.c_str()));
  }
  //: Between two reasons of one line.
  return parts.join(tr("; "));
}

// The line with the page's whole name in place of the name cut from it ("台灣大哥大 105.5
// △1.50" for "台灣大  105.5  △1.50"); empty when the page holds no longer name.
QString QuoteLine::lineWithFullName() const {
  const QString name = big5::decode(m_fullName).simplified();
  const QString shown = QLabel::text().simplified();
  const QString cutName = shown.section(u' ', 0, 0);
  if (name.isEmpty() || name == cutName || !name.startsWith(cutName)) return {};
  return (name + shown.mid(cutName.size())).simplified();
}

void QuoteLine::setHoldingWords(const QList<ToneWords>& words) {
  m_holdingWords = words;
  showWords();
}

void QuoteLine::say(const QString& words, bool described) {
  m_lineWords = words;
  m_described = described;
  showWords();
}

// A tooltip would draw text that looks like markup as markup: such text is escaped into markup
// that shows it as it is, and the accessible description then says it plainly. The holding's
// words go on a line of their own, in the line's colours when they are shown.
void QuoteLine::showWords() {
  QStringList holding;
  bool toned = false;
  for (const ToneWords& part : m_holdingWords) {
    holding << part.words;
    toned = toned || part.tone != ChangeTone::Plain;
  }
  const QString plain =
      holding.isEmpty() ? m_lineWords : m_lineWords + u'\n' + holding.join(QStringLiteral(", "));
  const bool looksLikeMarkup = Qt::mightBeRichText(plain);
  if (looksLikeMarkup || (toned && m_coloursShown)) {
    setToolTip(QStringLiteral("<span style=\"white-space:pre\">") + m_lineWords.toHtmlEscaped() +
               QStringLiteral("</span>") + holdingMarkup());
  } else {
    setToolTip(plain);
  }
  const bool described = m_described || looksLikeMarkup || !holding.isEmpty();
  const QString spoken =
      holding.isEmpty() ? m_lineWords : m_lineWords + QStringLiteral("; ") + holding.join(", ");
  m_said = spoken;
  setAccessibleDescription(described ? spoken : QString());
}

QString QuoteLine::holdingMarkup() const {
  QStringList parts;
  for (const ToneWords& part : m_holdingWords) {
    const QString escaped = part.words.toHtmlEscaped();
    const QColor colour = part.tone == ChangeTone::Rise   ? kRiseColour
                          : part.tone == ChangeTone::Fall ? kFallColour
                                                          : QColor();
    parts << (m_coloursShown && colour.isValid()
                  ? QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour.name(), escaped)
                  : escaped);
  }
  if (parts.isEmpty()) return {};
  return QStringLiteral("<br><span style=\"white-space:pre\">") + parts.join(QStringLiteral(", ")) +
         QStringLiteral("</span>");
}

void QuoteLine::setTone(ChangeTone tone) {
  m_tone = tone;
  applyTone();
}

void QuoteLine::showColours(bool shown) {
  m_coloursShown = shown;
  applyTone();
  if (!m_holdingWords.isEmpty()) showWords();
}

void QuoteLine::applyTone() {
  if (!m_coloursShown) {
    // Colours turned off: back to the window's own look.
    if (m_lookChanged) {
      setPalette(QPalette());
      QFont shape = font();
      shape.setItalic(false);
      setFont(shape);
      m_lookChanged = false;
    }
    return;
  }
  const bool quiet = m_state == QuoteState::Stale || m_state == QuoteState::Halted ||
                     m_market == MarketState::Holiday;
  const bool italic = m_state == QuoteState::Trial;
  if (m_state == QuoteState::LimitUp) return setLook(Qt::white, kRiseColour, italic);
  if (m_state == QuoteState::LimitDown) return setLook(Qt::white, kFallColour, italic);
  QColor colour = Qt::black;
  if (m_tone == ChangeTone::Rise) colour = kRiseColour;
  if (m_tone == ChangeTone::Fall) colour = kFallColour;
  if (quiet) colour = kQuietColour;
  setLook(colour, QColor(), italic);
}

// `fill` invalid: the window's own background.
void QuoteLine::setLook(const QColor& text, const QColor& fill, bool italic) {
  m_lookChanged = true;
  QPalette shades = palette();
  shades.setColor(QPalette::WindowText, text);
  if (fill.isValid()) {
    shades.setColor(QPalette::Window, fill);
  } else {
    shades.setColor(QPalette::Window, parentWidget() != nullptr
                                          ? parentWidget()->palette().color(QPalette::Window)
                                          : QPalette().color(QPalette::Window));
  }
  setPalette(shades);
  if (font().italic() != italic) {
    QFont shape = font();
    shape.setItalic(italic);
    setFont(shape);
  }
}

void QuoteLine::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange && m_sizing == Sizing::FollowText) fitToText();
}

void QuoteLine::fitToText() {
  // The widest line of the text; an empty label still measures one blank.
  const QString shown = QLabel::text();
  int width = 0;
  for (const QString& line : (shown.isEmpty() ? QStringLiteral(" ") : shown).split(u'\n')) {
    width = std::max(width, fontMetrics().horizontalAdvance(line));
  }
  resize(width, kLineHeight);
}

}  // namespace twticker
