// Form1's layout: place, size and caption, every control's rectangle and stacking, the labels'
// drawing (opaque, plain text, Big5), and what is hidden.
#include <QAccessible>
#include <QImage>

#include "form_fixture.h"
#include "platform/big5.h"
#include "ui/big5_label.h"
#include "ui/code_field.h"
#include "ui/form1.h"
#include "ui/push_button.h"

namespace twticker::test {
namespace {

class Form1Layout : public FormTest {
 protected:
  void SetUp() override {
    form = makeForm(nullptr);
    stopPollers(*form);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  QString nameAt(int x, int y) const {
    QWidget* child = form->childAt(x, y);
    return child == nullptr ? QStringLiteral("Form1") : child->objectName();
  }

  QImage picture() const { return form->grab().toImage(); }

  std::unique_ptr<TestForm1> form;
};

TEST_F(Form1Layout, StandsAtItsPlaceWithItsSizeAndCaption) {
  EXPECT_EQ(form->pos(), QPoint(400, 688));
  EXPECT_EQ(form->size(), QSize(442, 62));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Test"));
  EXPECT_EQ(form->Caption.text(), QByteArray("Test"));
}

TEST_F(Form1Layout, VisibleControlsInCreationOrderAtTheirPlaces) {
  struct Place {
    const char* name;
    QRect rect;
  };
  const Place places[] = {
      {"Label1", {0, 1, 153, 17}},  {"Label3", {248, 2, 153, 17}},  {"Label5", {248, 16, 153, 17}},
      {"Label4", {0, 16, 153, 13}}, {"Label6", {120, 16, 129, 17}}, {"Button1", {152, 32, 75, 25}},
      {"Edit5", {0, 32, 121, 21}},  {"Button4", {248, 32, 75, 25}},
  };
  for (const Place& place : places) {
    auto* widget = form->findChild<QWidget*>(QLatin1String(place.name));
    ASSERT_NE(widget, nullptr) << place.name;
    EXPECT_EQ(widget->geometry(), place.rect) << place.name;
    EXPECT_TRUE(widget->isVisible()) << place.name;
  }
  // Children stack in creation order, the last one on top.
  QStringList order;
  for (QWidget* child : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    order << child->objectName();
  }
  EXPECT_EQ(order, QStringList({"Label1", "Label2", "Label3", "Label5", "Label4", "Label6",
                                "Button1", "Edit5", "Button4"}));
}

TEST_F(Form1Layout, Label2FollowsItsTextOnOneLine) {
  const QFontMetrics metrics = form->Label2->fontMetrics();
  EXPECT_EQ(form->Label2->geometry(),
            QRect(120, 2, metrics.horizontalAdvance(QStringLiteral("Label2")), 13));
  form->Label2->setText(QByteArray());
  EXPECT_EQ(form->Label2->size(), QSize(metrics.horizontalAdvance(QLatin1Char(' ')), 13));
  const QByteArray line =
      "\xA5\x78\xBF\x6E\xB9\x71  595.0  \xA1\xB5"
      "15.00";
  form->Label2->setText(line);
  EXPECT_EQ(form->Label2->pos(), QPoint(120, 2));
  EXPECT_EQ(form->Label2->width(), metrics.horizontalAdvance(decodeBig5(line)));
  EXPECT_GT(form->Label2->width(), metrics.horizontalAdvance(QStringLiteral("Label2")));
  EXPECT_EQ(form->Label2->height(), 13);
}

TEST_F(Form1Layout, LaterLabelsLieOverEarlierOnesAndControlsOverAll) {
  form->Label2->setText("7");
  const int shortEnd = 120 + form->Label2->width();
  const struct {
    QPoint at;
    const char* name;
  } cases[] = {
      {{5, 5}, "Label1"},    {{121, 5}, "Label2"},   {{shortEnd + 1, 5}, "Label1"},
      {{152, 5}, "Label1"},  {{153, 5}, "Form1"},    {{250, 5}, "Label3"},
      {{5, 16}, "Label4"},   {{121, 20}, "Label6"},  {{248, 20}, "Label6"},
      {{249, 20}, "Label5"}, {{160, 32}, "Button1"}, {{250, 32}, "Button4"},
      {{5, 40}, "Edit5"},    {{130, 40}, "Form1"},   {{440, 60}, "Form1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nameAt(c.at.x(), c.at.y()), QLatin1String(c.name)) << c.at.x() << "," << c.at.y();
  }
  // A long Label2 covers Label1 up to x 152 and passes under Label3 from x 248.
  form->Label2->setText(QByteArray(60, 'W'));
  EXPECT_EQ(nameAt(150, 5), QStringLiteral("Label2"));
  EXPECT_EQ(nameAt(200, 5), QStringLiteral("Label2"));
  EXPECT_EQ(nameAt(250, 5), QStringLiteral("Label3"));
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

TEST_F(Form1Layout, LabelsAreOpaqueSoALaterOneHidesAnEarlierOnesText) {
  form->Label4->setText(QByteArray(40, 'W'));
  form->Label6->setText(QByteArray());
  const QImage image = picture();
  const QRgb background = image.pixel(440, 60);
  // Label4's text shows left of x 120 and is covered, background included, from x 120 on.
  EXPECT_GT(inkPixels(image, {2, 17, 110, 11}, background), 50);
  EXPECT_EQ(inkPixels(image, {120, 17, 120, 11}, background), 0);
}

TEST_F(Form1Layout, LabelsShowMarkupAsCharacters) {
  for (const QByteArray& markup : {QByteArray("<b></b>"), QByteArray("<img src=\"x\">")}) {
    form->Label1->setText(markup);
    EXPECT_EQ(form->Label1->QLabel::text(), QString::fromLatin1(markup));
    // Taken as markup, these would draw nothing at all.
    const QImage image = picture();
    EXPECT_GT(inkPixels(image, {0, 1, 110, 13}, image.pixel(440, 60)), 20) << markup.toStdString();
  }
}

TEST_F(Form1Layout, LabelsDrawBig5AndAMarkForACutCharacter) {
  form->Label3->setText("\xA5\x78\xBF\x6E\xB9");
  EXPECT_EQ(form->Label3->text(), QByteArray("\xA5\x78\xBF\x6E\xB9"));
  EXPECT_EQ(form->Label3->QLabel::text(), QStringLiteral(u"台積\uFFFD"));
  form->Caption.setText("\xBA\xA6:   45.67");
  EXPECT_EQ(form->windowTitle(), QStringLiteral(u"漲:   45.67"));
  EXPECT_EQ(form->Button1->text(), QStringLiteral(u"查詢"));
}

TEST_F(Form1Layout, HiddenElementsHoldTheirStoredTextsAndTakeNoPlace) {
  EXPECT_EQ(form->Label9.text(), QByteArray("TIME"));
  EXPECT_EQ(form->Label7.text(), QByteArray("Label7"));
  EXPECT_EQ(form->StatusBar1.simpleText(), QByteArray());
  // Nothing but the nine visible controls is a widget of the window.
  EXPECT_EQ(form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 9);
}

TEST_F(Form1Layout, FocusStartsOnQueryAndTabRunsQueryFieldClose) {
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QStringList visited;
  for (int i = 0; i < 4; ++i) {
    visited << QApplication::focusWidget()->objectName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(visited, QStringList({"Button1", "Edit5", "Button4", "Button1"}));
}

TEST_F(Form1Layout, ScreenReadersGetEveryVisibleText) {
  const auto name = [](QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face == nullptr ? QString() : face->text(QAccessible::Name);
  };
  form->Label1->setText("\xA5\x78\xBF\x6E\xB9\x71  595.0");
  EXPECT_EQ(name(form->Label1), QStringLiteral(u"台積電  595.0"));
  EXPECT_EQ(name(form->Button1), QStringLiteral(u"查詢"));
  EXPECT_EQ(name(form->Button4), QStringLiteral("Close"));
  EXPECT_FALSE(name(form->Edit5).isEmpty());
  EXPECT_EQ(name(form.get()), QStringLiteral("Test"));
}

}  // namespace
}  // namespace twticker::test
