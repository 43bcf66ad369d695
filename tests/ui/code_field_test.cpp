// The code entry field: its 10-byte Big5 limit, the focus advance after a four-byte code,
// and how Tab and a click enter it.
#include <QClipboard>
#include <QInputMethodEvent>

#include "ui/code_field.h"
#include "ui/push_button.h"
#include "window_fixture.h"

namespace twticker::test {
namespace {

// One thing the user does, to whatever control has the focus at that moment.
struct Step {
  // Type, Compose and Paste use text and Key uses key. Click uses neither and goes to the code
  // field, wherever the focus is.
  enum Kind { Click, Type, Compose, Paste, Key } kind;
  QString text;
  Qt::Key key = Qt::Key_unknown;
};

Step click() { return {Step::Click, {}}; }
// Latin-1 is enough here, because play turns each character into one key press; Chinese text has
// to come through compose or paste.
Step type(const char* text) { return {Step::Type, QString::fromLatin1(text)}; }
Step compose(const char16_t* text) { return {Step::Compose, QString::fromUtf16(text)}; }
Step paste(const char16_t* text) { return {Step::Paste, QString::fromUtf16(text)}; }
Step key(Qt::Key k) { return {Step::Key, {}, k}; }

// Each case starts on a newly made window with an empty field and the focus on the query button,
// which is why most step lists begin with a click.
struct FocusCase {
  const char* name;
  std::vector<Step> steps;
  QByteArray text;      // the field's bytes at the end
  const char* focused;  // the control with the focus at the end
};

void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }

// Plays a list of user steps on a real, active window and leaves the checks to the test body. The
// pollers are stopped before the window is shown, so that the steps are what changes it.
class FocusAdvance : public WindowTest, public ::testing::WithParamInterface<FocusCase> {
 protected:
  void SetUp() override {
    ticker = makeTicker(nullptr);
    stopPollers(*ticker);
    showActive(ticker->window());
  }

  void play(const Step& step) {
    // Looked up at the start of each step, because the step before may have moved the focus. A
    // failed ASSERT leaves play but not the test, which goes on with the next step.
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    switch (step.kind) {
      case Step::Click:  // at the right end: the caret goes behind the last character
        // Four pixels from the right edge lies behind the text of these cases, so the caret lands
        // at the end and the next key appends.
        QTest::mouseClick(ticker->window().codeField(), Qt::LeftButton, {},
                          QPoint(ticker->window().codeField()->width() - 4,
                                 ticker->window().codeField()->height() / 2));
        break;
      case Step::Type:  // key by key, each to the control that has the focus by then
        for (const QChar ch : step.text) {
          // The focus is asked for again for each character. In "233012" the fourth key moves it
          // to the query button, so the 1 is pressed there and has to find its way back into the
          // field.
          QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        }
        break;
      case Step::Compose: {  // as an input method commits Chinese characters
        // The preedit text is empty and the whole commit string arrives as one change, so two
        // characters reach the field together.
        QInputMethodEvent event(QString(), {});
        event.setCommitString(step.text);
        QApplication::sendEvent(target, &event);
        break;
      }
      case Step::Paste:
        QGuiApplication::clipboard()->setText(step.text);
        // Goes through the real clipboard and Ctrl+V, so the field's own handling of a paste is
        // what gets tested.
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        break;
      case Step::Key:
        QTest::keyClick(target, step.key);
        break;
    }
  }

  std::unique_ptr<TestTicker> ticker;
};

// The focus moves when a change leaves the text exactly four bytes long with the caret behind the
// fourth. Both parts count: typing 7 after 123 in 123456 puts the caret at byte four, but the text
// 1237456 has seven bytes. Typing 1 before 233 gives four bytes with the caret at byte one, and
// pressing End afterwards is no change, so the focus stays in both cases.
TEST_P(FocusAdvance, MovesToQueryOnlyWhenAFourByteCodeEndsAtTheCaret) {
  const FocusCase& c = GetParam();
  for (const Step& step : c.steps) play(step);
  // Compared as hex, so that a failure shows Big5 bytes in readable form.
  EXPECT_EQ(ticker->window().codeField()->text().toHex(' '), c.text.toHex(' '));
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(c.focused));
  // The steps must not have reported an error along the way either.
  EXPECT_TRUE(m_errors.messages.empty());
}

// Lengths are in Big5 bytes, two for a Chinese character and one for a digit. The limit is ten: a
// paste is cut to what fits, so abcd in front of 12345678 leaves room for ab, while a Chinese
// character at nine bytes would need eleven and is refused whole. Deleting counts as a change too:
// 23305 with its last digit removed is a four-byte code again and moves the focus. After a jump,
// letters and digits return to the field, but a space stays with the button, and so does a digit
// once Tab and Backtab have moved the focus in between.
INSTANTIATE_TEST_SUITE_P(
    CodeField, FocusAdvance,
    ::testing::Values(
        FocusCase{"typed", {click(), type("2330")}, "2330", "queryButton"},
        FocusCase{"pasted", {click(), paste(u"2330")}, "2330", "queryButton"},
        FocusCase{"three typed", {click(), type("233")}, "233", "codeField"},
        FocusCase{"inserted in the middle",
                  {click(), type("233"), key(Qt::Key_Home), type("1")},
                  "1233",
                  "codeField"},
        FocusCase{"caret moved without change",
                  {click(), type("233"), key(Qt::Key_Home), type("1"), key(Qt::Key_End)},
                  "1233",
                  "codeField"},
        FocusCase{
            "fifth character", {click(), type("2330"), click(), type("5")}, "23305", "codeField"},
        FocusCase{"fifth character then Backspace",
                  {click(), type("2330"), click(), type("5"), key(Qt::Key_Backspace)},
                  "2330",
                  "queryButton"},
        // Typed on after the jump, letters and digits go back into the field.
        FocusCase{"six characters typed on", {click(), type("233012")}, "233012", "codeField"},
        FocusCase{"letter typed on", {click(), type("0050L")}, "0050L", "codeField"},
        FocusCase{
            "typed on up to the limit", {click(), type("23301234567")}, "2330123456", "codeField"},
        FocusCase{"not typed on once the focus has moved",
                  {click(), type("2330"), key(Qt::Key_Tab), key(Qt::Key_Backtab), type("5")},
                  "2330",
                  "queryButton"},
        FocusCase{"space after the jump stays with the button",
                  {click(), type("2330 ")},
                  "2330",
                  "queryButton"},
        FocusCase{"digit at start without a jump", {type("5")}, "", "queryButton"},
        FocusCase{"typed at byte four of a longer text",
                  {click(), paste(u"123456"), key(Qt::Key_Home), key(Qt::Key_Right),
                   key(Qt::Key_Right), key(Qt::Key_Right), type("7")},
                  "1237456",
                  "codeField"},
        FocusCase{"deleted at byte four of a longer text",
                  {click(), paste(u"123456"), key(Qt::Key_Home), key(Qt::Key_Right),
                   key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_Delete)},
                  "12346",
                  "codeField"},
        FocusCase{"six characters finished after a click",
                  {click(), type("2330"), click(), type("12")},
                  "233012",
                  "codeField"},
        FocusCase{"eleventh refused",
                  {click(), paste(u"1234567890"), type("1")},
                  "1234567890",
                  "codeField"},
        FocusCase{"paste cut to fit", {click(), paste(u"123456789012")}, "1234567890", "codeField"},
        FocusCase{"paste into the middle cut to fit",
                  {click(), paste(u"12345678"), key(Qt::Key_Home), paste(u"abcd")},
                  "ab12345678",
                  "codeField"},
        FocusCase{"two chinese characters are four bytes",
                  {click(), compose(u"台積")},
                  "\xA5\x78\xBF\x6E",
                  "queryButton"},
        FocusCase{"chinese and digits",
                  {click(), compose(u"台"), type("12")},
                  "\xA5\x78"
                  "12",
                  "queryButton"},
        FocusCase{"one chinese character is not a code",
                  {click(), compose(u"台"), type("1")},
                  "\xA5\x78"
                  "1",
                  "codeField"},
        FocusCase{"sixth chinese character refused",
                  {click(), paste(u"台積電台積"), compose(u"電")},
                  "\xA5\x78\xBF\x6E\xB9\x71\xA5\x78\xBF\x6E",
                  "codeField"},
        FocusCase{"chinese character refused at nine bytes",
                  {click(), paste(u"123456789"), compose(u"台")},
                  "123456789",
                  "codeField"}),
    [](const ::testing::TestParamInfo<FocusCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        // GoogleTest accepts letters, digits and underscores in a parameter name, so "three typed"
        // becomes three_typed. Two cases must not end up with the same name.
        if (ch == ' ') ch = '_';
      }
      return name;
    });

// Covers how the field is entered, by Tab, Backtab or click, and how positions in it are counted.
// It sets up the same quiet, active window as FocusAdvance, but the tests send events to named
// controls instead of playing steps.
class CodeFieldEntry : public WindowTest {
 protected:
  void SetUp() override {
    ticker = makeTicker(nullptr);
    stopPollers(*ticker);
    showActive(ticker->window());
  }
  std::unique_ptr<TestTicker> ticker;
};

TEST_F(CodeFieldEntry, TabSelectsAllSoTheNextCodeReplacesIt) {
  QTest::mouseClick(ticker->window().codeField(), Qt::LeftButton, {}, QPoint(5, 10));
  // Sent to the field itself, not to the focused control. That works here because the focus leaves
  // with the last of the four digits.
  QTest::keyClicks(ticker->window().codeField(), "2330");
  // The Tab below has to start from the query button, so the jump is a precondition of this test.
  ASSERT_EQ(QApplication::focusWidget(), ticker->window().queryButton());
  QTest::keyClick(ticker->window().queryButton(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), ticker->window().codeField());
  EXPECT_EQ(ticker->window().codeField()->selectedText(), QStringLiteral("2330"));
  // The first 2 replaces the selected 2330, and the other three digits make it a four-byte code,
  // which moves the focus again. Without the selection the digits would have been added to the old
  // code.
  QTest::keyClicks(ticker->window().codeField(), "2002");
  EXPECT_EQ(ticker->window().codeField()->text(), QByteArray("2002"));
  EXPECT_EQ(QApplication::focusWidget(), ticker->window().queryButton());
}

TEST_F(CodeFieldEntry, BacktabFromCloseSelectsAllToo) {
  QTest::mouseClick(ticker->window().codeField(), Qt::LeftButton, {}, QPoint(5, 10));
  // Two digits are too short for the jump, so the focus is still in the field when the next line
  // takes it away.
  QTest::keyClicks(ticker->window().codeField(), "23");
  // Puts the focus on the close button without a Tab, so that the Backtab is the one keyboard move
  // into the field.
  ticker->window().closeButton()->setFocus(Qt::MouseFocusReason);
  // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so both are given.
  QTest::keyClick(ticker->window().closeButton(), Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), ticker->window().codeField());
  EXPECT_EQ(ticker->window().codeField()->selectedText(), QStringLiteral("23"));
}

TEST_F(CodeFieldEntry, AClickPlacesTheCaretWithoutSelecting) {
  QTest::mouseClick(ticker->window().codeField(), Qt::LeftButton, {}, QPoint(5, 10));
  QTest::keyClicks(ticker->window().codeField(), "2330");
  // The four digits moved the focus to the query button, so this click enters the field anew,
  // behind its last character.
  QTest::mouseClick(ticker->window().codeField(), Qt::LeftButton, {},
                    QPoint(ticker->window().codeField()->width() - 4, 10));
  EXPECT_EQ(QApplication::focusWidget(), ticker->window().codeField());
  EXPECT_FALSE(ticker->window().codeField()->hasSelectedText());
  // With nothing selected the start of the selection is the caret, here behind four one-byte
  // digits.
  EXPECT_EQ(ticker->window().codeField()->selectionStartInBytes(), 4);
}

TEST_F(CodeFieldEntry, PositionsCountBytes) {
  ticker->window().codeField()->setFocus();
  QInputMethodEvent event(QString(), {});
  // Three characters in one commit make five bytes, so this is not a four-byte code and the focus
  // stays.
  event.setCommitString(QStringLiteral(u"台積1"));
  QApplication::sendEvent(ticker->window().codeField(), &event);
  // cursorPosition counts characters, which gives 3; the byte position is 2 + 2 + 1 = 5.
  EXPECT_EQ(ticker->window().codeField()->cursorPosition(), 3);
  EXPECT_EQ(ticker->window().codeField()->selectionStartInBytes(), 5);
  // Start and length are in characters: the selection begins behind one Chinese character, which
  // is byte 2.
  ticker->window().codeField()->setSelection(1, 2);
  EXPECT_EQ(ticker->window().codeField()->selectionStartInBytes(), 2);
}

}  // namespace
}  // namespace twticker::test
