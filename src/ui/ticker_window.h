// The ticker's one window: six quote lines, the code field with its Query button, Close, and the
// caption. It shows what the program writes into it and says what the user asked for; the
// program (app/ticker.h) owns the pollers that keep it current.
//
// Where each quote slot stands (slot 5 is the query slot, showing the code typed in the field):
//
//            x 0            x 120           x 248
//   top      slot 1         slot 2          slot 3
//   bottom   slot 4         slot 6          slot 5
//   y 32     code field     Query (x 152)   Close
#pragma once

#include <QWidget>
#include <array>

#include "ui/hidden_elements.h"

namespace twticker {

class QuoteLine;
class CodeField;
class LongCodeEntry;
class PushButton;
class HandlerGuard;

class TickerWindow : public QWidget {
  Q_OBJECT
 public:
  // Every handler of the window runs guarded by `guard`, which outlives the window.
  explicit TickerWindow(HandlerGuard& guard);
  ~TickerWindow() override;

  static constexpr int kLeft = 400;
  static constexpr int kTop = 688;
  static constexpr int kClientWidth = 442;
  static constexpr int kClientHeight = 62;
  static constexpr int kQuoteSlotCount = 6;

  // The quote line of slot 1..6.
  QuoteLine* quoteLine(int slot) const {
    return m_quoteLines.at(static_cast<std::size_t>(slot - 1));
  }

  // Visible controls beside the quote lines (created after them, so lying above them).
  PushButton* queryButton() const { return m_queryButton; }
  CodeField* codeField() const { return m_codeField; }
  PushButton* closeButton() const { return m_closeButton; }

  // The caption, as raw bytes: the market index once polled.
  CaptionText& caption() { return m_caption; }
  const CaptionText& caption() const { return m_caption; }

  // [Display] Colors=1: every line red for a rise, green for a fall.
  void showColours(bool on);

 signals:
  // The Query button was pressed, or Enter after a long code in the field.
  void queryRequested();
  // The Close button was pressed.
  void closeRequested();
  // The window has closed, by the Close button's handler or a turn of the wheel toward the user:
  // the program ends.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createWindow();
  void createQuoteLines();
  void createControls();
  void connectHandlers();
  void wheelTurned(QWheelEvent* event);

  void onCodeEdited();
  void onWheelTowardUser();

  HandlerGuard& m_guard;
  CaptionText m_caption{*this, "Test"};
  // Owned by the window as its children.
  std::array<QuoteLine*, kQuoteSlotCount> m_quoteLines{};  // by slot: [0] is slot 1
  PushButton* m_queryButton = nullptr;
  CodeField* m_codeField = nullptr;
  PushButton* m_closeButton = nullptr;
  LongCodeEntry* m_longCodeEntry = nullptr;  // owned by the query button
  int m_wheelDelta = 0;                      // wheel units turned since the last full notch
};

}  // namespace twticker
