// The main window Form1: its elements in their stored layout, the pollers' parts, its handlers.
#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "core/profile.h"
#include "platform/http_client.h"
#include "platform/interval_timer.h"
#include "quotes/poll_cycle.h"
#include "ui/hidden_elements.h"

namespace twticker {

class Big5Label;
class CodeField;
class PushButton;
class TrayIcon;

struct Form1Options {
  std::string settingsPath;                   // set.ini, read once as the window is built
  int timeOut = HttpClient::kDefaultTimeOut;  // TimeOut of NMHTTP1..NMHTTP7 in ms
};

class Form1 : public QWidget {
  Q_OBJECT
 public:
  explicit Form1(const Form1Options& options);
  ~Form1() override;

  static constexpr int kLeft = 400;
  static constexpr int kTop = 688;
  static constexpr int kClientWidth = 442;
  static constexpr int kClientHeight = 62;

  // The elements keep the names the rest of the program knows them by. Visible controls, in the
  // order they are created (later ones lie over earlier ones):
  Big5Label* Label1 = nullptr;
  Big5Label* Label2 = nullptr;
  Big5Label* Label3 = nullptr;
  Big5Label* Label5 = nullptr;
  Big5Label* Label4 = nullptr;
  Big5Label* Label6 = nullptr;
  PushButton* Button1 = nullptr;
  CodeField* Edit5 = nullptr;
  PushButton* Button4 = nullptr;

  // Hidden elements: never shown, never focused, taking no room.
  ByteText Label9{"TIME"};
  ByteText Label7{"Label7"};
  ByteText Edit1{"Edit1"};
  ByteText Edit2{"Edit2"};
  ByteText Edit3{"Edit3"};
  ByteText Edit4{"Edit4"};
  ByteText Edit6{"Edit6"};
  StatusBar StatusBar1;
  CaptionText Caption{*this, "Test"};

  IntervalTimer Timer1, Timer2, Timer3, Timer4, Timer5, Timer6, Timer7;
  HttpClient NMHTTP1, NMHTTP2, NMHTTP3, NMHTTP4, NMHTTP5, NMHTTP6, NMHTTP7;
  std::unique_ptr<TrayIcon> TrayIcon1;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Asks the application to end once control is back in the main loop; tests count the calls.
  virtual void endApplication();

 private:
  void createWindow();
  void createLabels();
  void createControls();
  void wirePollers();
  void connectHandlers();
  void wheelTurned(QWheelEvent* event);
  std::array<HttpClient*, kPollerCount> clients();

  void FormCreate();
  void Timer1Timer();
  void Timer2Timer();
  void Timer3Timer();
  void Timer4Timer();
  void Timer5Timer();
  void Timer6Timer();
  void Timer7Timer();
  void Button1Click();
  void Button4Click();
  void Edit5Change();
  void FormMouseWheelDown();
  void NMHTTP1AboutToSend();

  const int m_timeOut;
  const TickerSettings m_settings;
  PollCycle m_cycle;
  int m_wheelDelta = 0;  // wheel units turned since the last full notch
};

}  // namespace twticker
