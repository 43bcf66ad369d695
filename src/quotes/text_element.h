// What the pollers see of the window: an element whose text they read or write, as raw bytes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <string_view>

#include "core/change_tone.h"
#include "page_form/quote_state.h"

namespace twticker {

// Words said of a line beside it (its holding), each drawn in a tone when colours are shown.
struct ToneWords {
  QString words;
  ChangeTone tone = ChangeTone::Plain;
  bool operator==(const ToneWords&) const = default;
};

class TextElement {
 public:
  virtual ~TextElement() = default;
  virtual QByteArray text() const = 0;
  virtual void setText(const QByteArray& text) = 0;
  // The tone of the quote line just written, by its change piece's marker. A later setText
  // drops it; elements that draw no colour ignore it.
  virtual void setTone(ChangeTone /*tone*/) {}
  // What the page said of the line just written for `code`: its state and the day's details
  // (none: the page carries no state element). A later setText drops them too.
  virtual void setDetails(const QByteArray& /*code*/, const std::optional<QuoteDetails>& /*d*/) {}
  // What the user holds of the line's code, in words (empty: nothing). A later setText drops it.
  virtual void setHoldingWords(const QList<ToneWords>& /*words*/) {}
  // Why the line's last fetch failed, in words for its tooltip and a screen reader; a later setText
  // drops them. Elements without a tooltip ignore them.
  virtual void setFailureWords(const QString& /*words*/) {}
  // The stock's whole name as the page's name field holds it (the line shows it cut), told
  // before setDetails; empty: the page holds none. A later setText drops it too.
  virtual void setFullName(const QByteArray& /*name*/) {}
};

}  // namespace twticker
