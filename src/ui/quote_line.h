// A quote line of the window: raw Big5 bytes drawn as plain text on one line, opaque, top-left,
// with its tone, its state and its tooltip.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QLabel>
#include <QRect>
#include <optional>

#include "page_form/quote_state.h"
#include "quotes/text_element.h"

namespace twticker {

class QuoteLine : public QLabel, public TextElement {
  Q_OBJECT
 public:
  enum class Sizing { Fixed, FollowText };

  // Fixed labels keep `geometry`; a label that follows its text keeps only its top-left corner:
  // its width is that of its text (one blank when empty) and its height one line.
  QuoteLine(const QByteArray& text, const QRect& geometry, Sizing sizing, QWidget* parent);

  QByteArray text() const override { return m_bytes; }
  // Every new text is drawn black again until its tone is given, and its tooltip is the text
  // alone until its details are given.
  void setText(const QByteArray& text) override;
  void setTone(ChangeTone tone) override;
  // The tooltip says the code and the line (with 買價 or 參考價 when its price is no trade), and
  // with details the details in words, then the best five as two rows ("買 1010×23 1005×41",
  // "賣 1015×12"), which the accessible description says too; with colours shown the state is
  // drawn as well (see showColours).
  void setDetails(const QByteArray& code, const std::optional<QuoteDetails>& details) override;
  // The holding's words on a line of their own in the tooltip (in the line's colours when they
  // are shown) and after the line in the accessible description.
  void setHoldingWords(const QList<ToneWords>& words) override;
  // The tooltip and the accessible description say why the last fetch failed.
  void setFailureWords(const QString& words) override { say(words, true); }
  // The tooltip then names the stock whole where the line shows it cut.
  void setFullName(const QByteArray& name) override;

  // With colours shown, a rising line is drawn red, a falling one green, any other black; a line
  // at its limit white on filled red (漲停) or green (跌停); a stale or halted line, or one of a
  // closed day, grey; a trial price in italics. Without, the text keeps the window's colour and
  // font, and only the words of the tooltip carry the state.
  void showColours(bool shown);

  // What the tooltip says, as plain words: the line, and its details once given.
  const QString& spokenWords() const { return m_said; }

  // The state drawn now (Normal for a line without details).
  QuoteState quoteState() const { return m_state; }

  static const QColor kRiseColour;
  static const QColor kFallColour;
  static const QColor kQuietColour;  // grey: stale, halted, closed day

  static constexpr int kLineHeight = 13;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void fitToText();
  QString lineWithFullName() const;
  void applyTone();
  // Sets the tooltip to `words` shown as plain text; a screen reader is told them too when
  // `described`, or when they look like markup (the tooltip then holds them escaped).
  void say(const QString& words, bool described);
  void showWords();
  QString holdingMarkup() const;
  static QString depthRow(const QString& side, const std::vector<DepthLevel>& levels);
  // Why the relay has no fresh quote (the details' reason and last good time) in the user's
  // language; empty when the page does not say.
  QString troubleWords(const QuoteDetails& details) const;
  void setLook(const QColor& text, const QColor& fill, bool italic);

  QByteArray m_bytes;
  QString m_lineWords;  // what say() was last told
  bool m_described = false;
  QList<ToneWords> m_holdingWords;
  QByteArray m_fullName;  // the page's whole name of the stock, until the next text
  QString m_said;
  Sizing m_sizing;
  ChangeTone m_tone = ChangeTone::Plain;
  QuoteState m_state = QuoteState::Normal;
  MarketState m_market = MarketState::Unknown;
  bool m_coloursShown = false;
  bool m_lookChanged = false;  // a palette or font of our own is set
};

}  // namespace twticker
