// A line's tooltip names the stock whole: the line shows the name cut to three characters, the
// tooltip and the accessible description take the page's name field whole; a page whose name
// fits, or holds none, leaves them as they were.
#include <string>

#include "page_form/page_form.h"
#include "servers/fake_quote_server.h"
#include "ui/code_field.h"
#include "ui/push_button.h"
#include "ui/quote_line.h"
#include "window_fixture.h"

namespace twticker::test {
namespace {

const std::string kTsmcBig5 = "\xA5\x78\xBF\x6E\xB9\x71";                 // 台積電
const std::string kAseBig5 = "\xA4\xE9\xA4\xEB\xA5\xFA\xA7\xEB\xB1\xB1";  // 日月光投控

class FullName : public WindowTest {
 protected:
  // The 2330 page with `name` in its name field, and `state` (attributes) when given.
  void route(const std::string& code, const std::string& name, const std::string& state = {}) {
    std::string page = readFixture("quote_2330.html");
    const std::size_t field = page.find(kTsmcBig5, page.find(kNameMarker));
    page.replace(field, kTsmcBig5.size(), name);
    if (!state.empty()) {
      page.insert(page.rfind("</body>"), std::string(kStateElementMarker) + state + ">x</p>\n");
    }
    server.route("/q/q?s=" + code, Answer::response(200, page));
  }

  QuoteLine& query(const char* code) {
    if (!ticker) {
      ticker =
          makeTicker(("[Server]\nHost=127.0.0.1:" + std::to_string(server.port()) + "\n").c_str());
      stopPollers(*ticker);
    }
    ticker->window().codeField()->setText(QByteArray(code));
    emit ticker->window().queryButton()->clicked();
    emit ticker->poller(5).timer.timeout();
    EXPECT_TRUE(m_errors.messages.empty());
    return *ticker->window().quoteLine(5);
  }

  FakeQuoteServer server;
  std::unique_ptr<TestTicker> ticker;
};

TEST_F(FullName, TheTooltipNamesTheStockWholeWhereTheLineCutsIt) {
  route("3711", kAseBig5);
  QuoteLine& line = query("3711");
  EXPECT_EQ(line.text(), QByteArray("\xA4\xE9\xA4\xEB\xA5\xFA  595.0  \xA1\xB5"
                                    "15.00"));  // the cut as ever: 日月光
  EXPECT_EQ(line.toolTip(), QString::fromUtf8("3711 日月光投控 595.0 △15.00"));
  EXPECT_EQ(line.accessibleDescription(), line.toolTip());
}

TEST_F(FullName, WithTheDayDetailsTheWholeNameComesFirst) {
  route("3711", kAseBig5, " data-state=\"normal\" data-market=\"open\" data-pct=\"+2.59\"");
  EXPECT_EQ(query("3711").toolTip(),
            QString::fromUtf8("3711 日月光投控 595.0 △15.00 (+2.59%) trading"));
}

// A name that fits, or none, leaves the tooltip the code and the line.
TEST_F(FullName, ANameThatFitsOrNoneLeavesTheTooltipTheCodeAndTheLine) {
  route("2330", kTsmcBig5);
  route("3711", kAseBig5);
  route("MARK", "<b>x</b>");
  EXPECT_EQ(query("2330").toolTip(), QString::fromUtf8("2330 台積電 595.0 △15.00"));
  EXPECT_EQ(query("3711").toolTip(), QString::fromUtf8("3711 日月光投控 595.0 △15.00"));
  // The next page's name fits again: the whole name of the one before is gone with its line.
  QuoteLine& line = query("2330");
  EXPECT_EQ(line.toolTip(), QString::fromUtf8("2330 台積電 595.0 △15.00"));
  EXPECT_TRUE(line.accessibleDescription().isEmpty());
  EXPECT_FALSE(query("MARK").toolTip().contains(QStringLiteral("<b>")));
}

}  // namespace
}  // namespace twticker::test
