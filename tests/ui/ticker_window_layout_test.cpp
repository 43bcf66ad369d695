// TickerWindow's layout: place, size and caption, every control's rectangle and stacking, the
// labels' drawing (opaque, plain text, Big5), and what is hidden.
#include <QAccessible>
#include <QImage>

#include "platform/big5_qt.h"
#include "ui/code_field.h"
#include "ui/push_button.h"
#include "ui/quote_line.h"
#include "ui/ticker_window.h"
#include "window_fixture.h"

namespace twticker::test {
namespace {

class WindowLayout : public WindowTest {
 protected:
  void SetUp() override {
    ticker = makeTicker(nullptr);
    stopPollers(*ticker);
    ticker->window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ticker->window()));
  }

  QString nameAt(int x, int y) const {
    QWidget* child = ticker->window().childAt(x, y);
    return child == nullptr ? QStringLiteral("tickerWindow") : child->objectName();
  }

  QImage picture() const { return ticker->window().grab().toImage(); }

  std::unique_ptr<TestTicker> ticker;
};

TEST_F(WindowLayout, StandsAtItsPlaceWithItsSizeAndCaption) {
  EXPECT_EQ(ticker->window().pos(), QPoint(400, 688));
  EXPECT_EQ(ticker->window().size(), QSize(442, 62));
  EXPECT_EQ(ticker->window().windowTitle(), QStringLiteral("Test"));
  EXPECT_EQ(ticker->window().caption().text(), QByteArray("Test"));
}

TEST_F(WindowLayout, VisibleControlsInCreationOrderAtTheirPlaces) {
  struct Place {
    const char* name;
    QRect rect;
  };
  const Place places[] = {
      {"quoteLine1", {0, 1, 153, 17}},    {"quoteLine3", {248, 2, 153, 17}},
      {"quoteLine5", {248, 16, 153, 17}}, {"quoteLine4", {0, 16, 153, 13}},
      {"quoteLine6", {120, 16, 129, 17}}, {"queryButton", {152, 32, 75, 25}},
      {"codeField", {0, 32, 121, 21}},    {"closeButton", {248, 32, 75, 25}},
  };
  for (const Place& place : places) {
    auto* widget = ticker->window().findChild<QWidget*>(QLatin1String(place.name));
    ASSERT_NE(widget, nullptr) << place.name;
    EXPECT_EQ(widget->geometry(), place.rect) << place.name;
    EXPECT_TRUE(widget->isVisible()) << place.name;
  }
  // Children stack in creation order, the last one on top.
  QStringList order;
  for (QWidget* child : ticker->window().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    order << child->objectName();
  }
  EXPECT_EQ(order,
            QStringList({"quoteLine1", "quoteLine2", "quoteLine3", "quoteLine5", "quoteLine4",
                         "quoteLine6", "queryButton", "codeField", "closeButton"}));
}

TEST_F(WindowLayout, Slot2LineFollowsItsTextOnOneLine) {
  const QFontMetrics metrics = ticker->window().quoteLine(2)->fontMetrics();
  EXPECT_EQ(ticker->window().quoteLine(2)->geometry(),
            QRect(120, 2, metrics.horizontalAdvance(QStringLiteral("Label2")), 13));
  ticker->window().quoteLine(2)->setText(QByteArray());
  EXPECT_EQ(ticker->window().quoteLine(2)->size(),
            QSize(metrics.horizontalAdvance(QLatin1Char(' ')), 13));
  const QByteArray line =
      "\xA5\x78\xBF\x6E\xB9\x71  595.0  \xA1\xB5"
      "15.00";
  ticker->window().quoteLine(2)->setText(line);
  EXPECT_EQ(ticker->window().quoteLine(2)->pos(), QPoint(120, 2));
  EXPECT_EQ(ticker->window().quoteLine(2)->width(), metrics.horizontalAdvance(big5::decode(line)));
  EXPECT_GT(ticker->window().quoteLine(2)->width(),
            metrics.horizontalAdvance(QStringLiteral("Label2")));
  EXPECT_EQ(ticker->window().quoteLine(2)->height(), 13);
}

TEST_F(WindowLayout, LaterLabelsLieOverEarlierOnesAndControlsOverAll) {
  ticker->window().quoteLine(2)->setText("7");
  const int shortEnd = 120 + ticker->window().quoteLine(2)->width();
  const struct {
    QPoint at;
    const char* name;
  } cases[] = {
      {{5, 5}, "quoteLine1"},    {{121, 5}, "quoteLine2"},    {{shortEnd + 1, 5}, "quoteLine1"},
      {{152, 5}, "quoteLine1"},  {{153, 5}, "tickerWindow"},  {{250, 5}, "quoteLine3"},
      {{5, 16}, "quoteLine4"},   {{121, 20}, "quoteLine6"},   {{248, 20}, "quoteLine6"},
      {{249, 20}, "quoteLine5"}, {{160, 32}, "queryButton"},  {{250, 32}, "closeButton"},
      {{5, 40}, "codeField"},    {{130, 40}, "tickerWindow"}, {{440, 60}, "tickerWindow"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nameAt(c.at.x(), c.at.y()), QLatin1String(c.name)) << c.at.x() << "," << c.at.y();
  }
  // A long line of slot 2 covers slot 1's up to x 152 and passes under slot 3's from x 248.
  ticker->window().quoteLine(2)->setText(QByteArray(60, 'W'));
  EXPECT_EQ(nameAt(150, 5), QStringLiteral("quoteLine2"));
  EXPECT_EQ(nameAt(200, 5), QStringLiteral("quoteLine2"));
  EXPECT_EQ(nameAt(250, 5), QStringLiteral("quoteLine3"));
}

int inkPixels(const QImage& image, const QRect& area, QRgb background) {
  int ink = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixel(x, y) != background) ++ink;
    }
  }
  return ink;
}

TEST_F(WindowLayout, LabelsAreOpaqueSoALaterOneHidesAnEarlierOnesText) {
  ticker->window().quoteLine(4)->setText(QByteArray(40, 'W'));
  ticker->window().quoteLine(6)->setText(QByteArray());
  const QImage image = picture();
  const QRgb background = image.pixel(440, 60);
  // Slot 4's text shows left of x 120 and is covered, background included, from x 120 on.
  EXPECT_GT(inkPixels(image, {2, 17, 110, 11}, background), 50);
  EXPECT_EQ(inkPixels(image, {120, 17, 120, 11}, background), 0);
}

TEST_F(WindowLayout, LabelsShowMarkupAsCharacters) {
  for (const QByteArray& markup : {QByteArray("<b></b>"), QByteArray("<img src=\"x\">")}) {
    ticker->window().quoteLine(1)->setText(markup);
    EXPECT_EQ(ticker->window().quoteLine(1)->QLabel::text(), QString::fromLatin1(markup));
    // Taken as markup, these would draw nothing at all.
    const QImage image = picture();
    EXPECT_GT(inkPixels(image, {0, 1, 110, 13}, image.pixel(440, 60)), 20) << markup.toStdString();
  }
}

TEST_F(WindowLayout, LabelsDrawBig5AndAMarkForACutCharacter) {
  ticker->window().quoteLine(3)->setText("\xA5\x78\xBF\x6E\xB9");
  EXPECT_EQ(ticker->window().quoteLine(3)->text(), QByteArray("\xA5\x78\xBF\x6E\xB9"));
  EXPECT_EQ(ticker->window().quoteLine(3)->QLabel::text(), QStringLiteral(u"台積\uFFFD"));
  ticker->window().caption().setText("\xBA\xA6:   45.67");
  EXPECT_EQ(ticker->window().windowTitle(), QStringLiteral(u"漲:   45.67"));
  EXPECT_EQ(ticker->window().queryButton()->text(), QStringLiteral(u"查詢"));
}

TEST_F(WindowLayout, HiddenElementsHoldTheirStoredTextsAndTakeNoPlace) {
  EXPECT_EQ(ticker->updateTimeText().text(), QByteArray("TIME"));
  EXPECT_EQ(ticker->marketIndexText().text(), QByteArray("Label7"));
  EXPECT_EQ(ticker->transferStatus().simpleText(), QByteArray());
  // Nothing but the nine visible controls is a widget of the window.
  EXPECT_EQ(ticker->window().findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 9);
}

TEST_F(WindowLayout, FocusStartsOnQueryAndTabRunsQueryFieldClose) {
  ticker->window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&ticker->window()));
  QStringList visited;
  for (int i = 0; i < 4; ++i) {
    visited << QApplication::focusWidget()->objectName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(visited, QStringList({"queryButton", "codeField", "closeButton", "queryButton"}));
}

TEST_F(WindowLayout, ScreenReadersGetEveryVisibleText) {
  const auto name = [](QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face == nullptr ? QString() : face->text(QAccessible::Name);
  };
  ticker->window().quoteLine(1)->setText("\xA5\x78\xBF\x6E\xB9\x71  595.0");
  EXPECT_EQ(name(ticker->window().quoteLine(1)), QStringLiteral(u"台積電  595.0"));
  EXPECT_EQ(name(ticker->window().queryButton()), QStringLiteral(u"查詢"));
  EXPECT_EQ(name(ticker->window().closeButton()), QStringLiteral("Close"));
  EXPECT_FALSE(name(ticker->window().codeField()).isEmpty());
  EXPECT_EQ(name(&ticker->window()), QStringLiteral("Test"));
}

}  // namespace
}  // namespace twticker::test
