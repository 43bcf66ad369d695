// The wheel gesture: each full notch toward the user closes TickerWindow, whichever control has the
// focus, wherever the pointer is and whatever shift keys are held; a turn away does nothing.
#include <QWheelEvent>

#include "ui/code_field.h"
#include "ui/push_button.h"
#include "window_fixture.h"

namespace twticker::test {
namespace {

struct WheelCase {
  const char* name;
  std::vector<int> steps;  // wheel units of each event; negative is toward the user
  bool closes;             // at least one full notch toward the user
};

struct Place {
  const char* focused;  // control with the keyboard focus
  QPoint pointer;       // where the pointer stands over the window
  Qt::KeyboardModifiers modifiers;
};

void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const Place& p, std::ostream* os) {
  *os << p.focused << " focused, pointer at " << p.pointer.x() << "," << p.pointer.y();
}

// What X11 delivers: the turn to the widget under the pointer.
void sendTurn(QWidget& window, QPoint pointer, QPoint delta, Qt::KeyboardModifiers modifiers) {
  QWidget* target = window.childAt(pointer);
  if (target == nullptr) target = &window;
  const QPoint local = target->mapFrom(&window, pointer);
  QWheelEvent event(local, target->mapToGlobal(local), QPoint(), delta, Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

class ShownWindow : public WindowTest {
 protected:
  void SetUp() override {
    ticker = makeTicker(nullptr);
    stopPollers(*ticker);
    ticker->poller(1).timer.setInterval(1000);
    showActive(ticker->window());
  }
  void TearDown() override { stopPollers(*ticker); }

  std::unique_ptr<TestTicker> ticker;
};

class Wheel : public ShownWindow,
              public ::testing::WithParamInterface<std::tuple<WheelCase, Place>> {
 protected:
  // With Alt held, Qt reports a vertical wheel as horizontal.
  void turn(const Place& place, int units) {
    const bool sideways = place.modifiers & Qt::AltModifier;
    sendTurn(ticker->window(), place.pointer, sideways ? QPoint(units, 0) : QPoint(0, units),
             place.modifiers);
  }
};

TEST_P(Wheel, ClosesOnEachFullNotchTowardTheUser) {
  const auto& [wheel, place] = GetParam();
  ticker->window().findChild<QWidget*>(QLatin1String(place.focused))->setFocus();
  for (int units : wheel.steps) turn(place, units);
  // A notch after the window has closed finds nothing more to close.
  EXPECT_EQ(ticker->endRequests, wheel.closes ? 1 : 0);
  EXPECT_EQ(ticker->window().isVisible(), !wheel.closes);
  // The wheel closes without stopping the timers.
  EXPECT_TRUE(ticker->poller(1).timer.isActive());
}

INSTANTIATE_TEST_SUITE_P(
    Notches, Wheel,
    ::testing::Combine(::testing::Values(WheelCase{"notch", {-120}, true},
                                         WheelCase{"three_fine_steps", {-40, -40, -40}, true},
                                         WheelCase{"two_fine_steps", {-40, -40}, false},
                                         WheelCase{"two_notches", {-240}, true},
                                         WheelCase{"away", {120}, false},
                                         WheelCase{"fine_steps_away", {40, 40, 40, 40}, false},
                                         WheelCase{"away_then_toward", {120, -40, -80}, true},
                                         WheelCase{"toward_then_back", {-80, 40, -40}, false}),
                       ::testing::Values(Place{"queryButton", {5, 5}, Qt::NoModifier},
                                         Place{"codeField", {5, 40}, Qt::NoModifier},
                                         Place{"closeButton", {260, 40}, Qt::NoModifier},
                                         Place{"codeField", {160, 40}, Qt::ControlModifier},
                                         Place{"queryButton", {440, 60}, Qt::ShiftModifier},
                                         Place{"closeButton", {121, 20}, Qt::AltModifier})),
    [](const auto& info) {
      const Place& place = std::get<1>(info.param);
      return std::string(std::get<0>(info.param).name) + "_focus_" + place.focused + "_at_" +
             std::to_string(place.pointer.x()) + "_" + std::to_string(place.pointer.y()) + "_mod_" +
             std::to_string(static_cast<int>(place.modifiers.toInt() >> 25));
    });

using SidewaysWheel = ShownWindow;

// Without Alt a sideways turn is a tilted wheel or a touchpad's sideways scroll, never the gesture.
TEST_F(SidewaysWheel, WithoutAltNeverCloses) {
  for (const Qt::KeyboardModifiers modifiers :
       {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
        Qt::KeyboardModifiers(Qt::ControlModifier)}) {
    for (const QPoint pointer : {QPoint(5, 40), QPoint(220, 5)}) {
      for (const int units : {-120, -240, 120, -120}) {
        sendTurn(ticker->window(), pointer, QPoint(units, 0), modifiers);
      }
    }
  }
  EXPECT_EQ(ticker->endRequests, 0);
  EXPECT_TRUE(ticker->window().isVisible());
}

}  // namespace
}  // namespace twticker::test
