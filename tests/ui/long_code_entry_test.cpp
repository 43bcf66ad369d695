// Codes of four, five and six characters typed key by key and ended with Enter: the query slot
// polls exactly the code typed, Enter in the field presses nothing unless typing went on after the
// jump (a second Enter included), and a letter with Alt, Ctrl or Meta after the jump is no typing.
#include "servers/fake_quote_server.h"
#include "ui/code_field.h"
#include "ui/push_button.h"
#include "window_fixture.h"

#include <ostream>
#include <string>

namespace twticker::test {
namespace {

class LongCodeTest : public WindowTest {
 protected:
  void SetUp() override {
    server.route("/q/q?s=2330", Answer::response(200, readFixture("quote_2330.html")));
    const std::string ini = "[Server]\nHost=127.0.0.1:" + std::to_string(server.port()) + "\n";
    ticker = makeTicker(ini.c_str());
    stopPollers(*ticker);
    showActive(ticker->window());
    QTest::mouseClick(ticker->window().codeField(), Qt::LeftButton, {}, QPoint(5, 10));
  }
  void TearDown() override { stopPollers(*ticker); }

  // Key by key, each to the control that has the focus by then, as a user types.
  static void typeKeys(const std::string& keys) {
    for (const char key : keys) QTest::keyClick(QApplication::focusWidget(), key);
  }

  FakeQuoteServer server;
  std::unique_ptr<TestTicker> ticker;
};

class LongCodes : public LongCodeTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LongCodes, TypedThenEnterQueriesExactlyThatCode) {
  const std::string code = GetParam();
  typeKeys(code);
  EXPECT_EQ(ticker->window().codeField()->text(), QByteArray::fromStdString(code));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // Query pressed: the query slot's first tick one second later.
  ASSERT_EQ(ticker->poller(5).timer.interval(), 1000);
  emit ticker->poller(5).timer.timeout();
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].rfind("GET /q/q?s=" + code + " HTTP/1.0\r\n", 0), 0u)
      << server.requests()[0];
}

INSTANTIATE_TEST_SUITE_P(Codes, LongCodes, ::testing::Values("00878", "006208", "2330"));

TEST_F(LongCodes, EnterInTheFieldWithoutTypingOnPressesNothing) {
  typeKeys("233");
  QTest::keyClick(ticker->window().codeField(), Qt::Key_Return);
  EXPECT_EQ(ticker->poller(5).timer.interval(), 0);
}

TEST_F(LongCodes, EnterAfterLeavingTheFieldAndComingBackPressesNothing) {
  typeKeys("00878");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ticker->window().closeButton()));
  QTest::mouseClick(ticker->window().codeField(), Qt::LeftButton, {}, QPoint(5, 10));
  QTest::keyClick(ticker->window().codeField(), Qt::Key_Return);
  EXPECT_EQ(ticker->poller(5).timer.interval(), 0);
}

// Enter queries the long code once; a second Enter in the field is Enter in the field again, which
// presses nothing until typing goes on after a new jump.
TEST_F(LongCodes, SecondEnterAfterALongCodeQueriesNothingMore) {
  typeKeys("00878");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(ticker->poller(5).timer.interval(), 1000);
  stopPollers(*ticker);  // a further query would start the countdown again
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ticker->window().codeField()));
  EXPECT_EQ(ticker->poller(5).timer.interval(), 0);
}

struct Shortcut {
  const char* name;
  Qt::KeyboardModifier modifier;
  friend void PrintTo(const Shortcut& c, std::ostream* os) { *os << c.name; }
};

class ShortcutAfterTheJump : public LongCodeTest, public ::testing::WithParamInterface<Shortcut> {};

// A letter with Alt, Ctrl or Meta is a shortcut, not typing: it stays out of the field, and the
// focus stays on the query button.
TEST_P(ShortcutAfterTheJump, IsNotTypedIntoTheField) {
  typeKeys("2330");
  ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ticker->window().queryButton()));
  QTest::keyClick(ticker->window().queryButton(), 'a', GetParam().modifier);
  EXPECT_EQ(ticker->window().codeField()->text(), QByteArray("2330"));
  EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ticker->window().queryButton()));
}

INSTANTIATE_TEST_SUITE_P(Modifiers, ShortcutAfterTheJump,
                         ::testing::Values(Shortcut{"Alt", Qt::AltModifier},
                                           Shortcut{"Ctrl", Qt::ControlModifier},
                                           Shortcut{"Meta", Qt::MetaModifier}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace twticker::test
