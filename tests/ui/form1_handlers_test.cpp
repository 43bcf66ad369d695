// Form1's handlers: start-up from set.ini, Query, Close, Enter and Esc, and the wheel.
#include <QWheelEvent>

#include "form_fixture.h"
#include "ui/code_field.h"
#include "ui/push_button.h"

namespace twticker::test {
namespace {

std::vector<IntervalTimer*> timers(Form1& form) {
  return {&form.Timer1, &form.Timer2, &form.Timer3, &form.Timer4,
          &form.Timer5, &form.Timer6, &form.Timer7};
}

std::vector<int> intervals(Form1& form) {
  std::vector<int> result;
  for (IntervalTimer* timer : timers(form)) result.push_back(timer->interval());
  return result;
}

using FormCreate = FormTest;

TEST_F(FormCreate, CopiesTheCodesAndArmsAllButTheQuerySlot) {
  auto form =
      makeForm("[all]\n1=2330\n2 = 2002 \n3=1101\n4=\n5=2317\n[Server]\nHost=127.0.0.1:9\n");
  EXPECT_EQ(form->Edit1.text(), QByteArray("2330"));
  EXPECT_EQ(form->Edit2.text(), QByteArray("2002"));
  EXPECT_EQ(form->Edit3.text(), QByteArray("1101"));
  EXPECT_EQ(form->Edit4.text(), QByteArray());
  EXPECT_EQ(form->Edit6.text(), QByteArray("2317"));
  EXPECT_EQ(form->Edit5->text(), QByteArray());
  EXPECT_EQ(intervals(*form), (std::vector<int>{1000, 1000, 1000, 1000, 0, 1000, 1000}));
  for (IntervalTimer* timer : timers(*form)) {
    EXPECT_EQ(timer->isActive(), timer != &form->Timer5);
  }
  for (HttpClient* client : {&form->NMHTTP1, &form->NMHTTP2, &form->NMHTTP3, &form->NMHTTP4,
                             &form->NMHTTP5, &form->NMHTTP6, &form->NMHTTP7}) {
    EXPECT_EQ(client->timeOut(), kTimeOut);
  }
  stopPollers(*form);
  EXPECT_TRUE(m_errors.messages.empty());
}

TEST_F(FormCreate, WithoutSetIniEveryCodeIsEmptyAndTheTimersRunAllTheSame) {
  auto form = makeForm(nullptr);
  for (const ByteText* field :
       {&form->Edit1, &form->Edit2, &form->Edit3, &form->Edit4, &form->Edit6}) {
    EXPECT_EQ(field->text(), QByteArray());
  }
  EXPECT_EQ(intervals(*form), (std::vector<int>{1000, 1000, 1000, 1000, 0, 1000, 1000}));
  stopPollers(*form);
}

class Handlers : public FormTest {
 protected:
  void SetUp() override {
    form = makeForm(nullptr);
    stopPollers(*form);
    showActive(*form);
    // As after start-up: six pollers armed, the query slot stopped.
    for (IntervalTimer* timer : timers(*form)) {
      if (timer != &form->Timer5) timer->setInterval(1000);
    }
  }
  void TearDown() override { stopPollers(*form); }

  std::unique_ptr<TestForm1> form;
};

TEST_F(Handlers, QueryRestartsTheCountdownAtEveryPress) {
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  ASSERT_TRUE(form->Timer5.isActive());
  EXPECT_EQ(form->Timer5.interval(), 1000);
  const int first = form->Timer5.timerId();
  // Pressed again before the first tick: the same interval, but a fresh countdown.
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  EXPECT_EQ(form->Timer5.interval(), 1000);
  EXPECT_TRUE(form->Timer5.isActive());
  EXPECT_NE(form->Timer5.timerId(), first);
  // The field is not read: an empty one is no reason not to start.
  EXPECT_EQ(form->Edit5->text(), QByteArray());
}

TEST_F(Handlers, QueryAfterThePeriodHasBegunGoesBackToOneSecond) {
  form->Timer5.setInterval(20000);
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  EXPECT_EQ(form->Timer5.interval(), 1000);
  EXPECT_TRUE(form->Timer5.isActive());
}

TEST_F(Handlers, CloseBeforeAnyQueryStopsEveryTimerAndEnds) {
  QTest::mouseClick(form->Button4, Qt::LeftButton);
  EXPECT_EQ(intervals(*form), std::vector<int>(7, 0));
  for (IntervalTimer* timer : timers(*form)) EXPECT_FALSE(timer->isActive());
  EXPECT_EQ(form->endRequests, 1);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(Handlers, SpaceAndEnterPressTheFocusedButton) {
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
    form->Timer5.setInterval(0);
    form->Button1->setFocus();
    QTest::keyClick(form->Button1, key);
    EXPECT_TRUE(form->Timer5.isActive()) << key;
  }
}

TEST_F(Handlers, EnterAndEscInTheFieldPressNothing) {
  form->Edit5->setFocus();
  QTest::keyClicks(form->Edit5, "23");
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QTest::keyClick(form->Edit5, key);
  }
  EXPECT_FALSE(form->Timer5.isActive());
  EXPECT_EQ(form->endRequests, 0);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->Edit5->text(), QByteArray("23"));
}

TEST_F(Handlers, TheCloseCommandEndsWithoutStoppingTheTimers) {
  form->close();
  EXPECT_EQ(form->endRequests, 1);
  EXPECT_EQ(intervals(*form), (std::vector<int>{1000, 1000, 1000, 1000, 0, 1000, 1000}));
}

}  // namespace
}  // namespace twticker::test
