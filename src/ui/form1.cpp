// The main window Form1: its stored layout, its hidden elements and the pollers' parts.
#include "ui/form1.h"

#include <QFont>
#include <QFontDatabase>

#include "platform/big5.h"
#include "platform/tray_icon.h"
#include "ui/big5_label.h"
#include "ui/code_field.h"
#include "ui/push_button.h"

namespace twticker {

namespace {

// The Query button's caption "查詢", kept as the Big5 bytes the window stores.
const QByteArray kQueryCaption = QByteArrayLiteral("\xAC\x64\xB8\xDF");

// "MS Sans Serif" at 11 pixels where it is installed, else the desktop's sans-serif at 8 points;
// characters the font lacks, the Chinese ones above all, come from fontconfig's fallback fonts.
QFont windowFont() {
  const QString stored = QStringLiteral("MS Sans Serif");
  if (QFontDatabase::families().contains(stored)) {
    QFont font(stored);
    font.setPixelSize(11);
    return font;
  }
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(8);
  return font;
}

TickerSettings loadSettings(const std::string& path) { return readSettings(Profile::load(path)); }

}  // namespace

Form1::Form1(const Form1Options& options)
    : QWidget(nullptr),
      m_timeOut(options.timeOut),
      m_settings(loadSettings(options.settingsPath)),
      m_cycle(Label9, Caption, m_settings.server) {
  createWindow();
  createLabels();
  createControls();
  wirePollers();
  connectHandlers();
  // In the notification area before the window is first shown and before any timer is armed.
  TrayIcon1 = std::make_unique<TrayIcon>(*this, windowIcon());
  FormCreate();
}

Form1::~Form1() = default;

void Form1::createWindow() {
  setObjectName(QStringLiteral("Form1"));
  setFont(windowFont());
  // Left and top place the outer frame; the client area inside it is 442 x 62.
  move(kLeft, kTop);
  resize(kClientWidth, kClientHeight);
}

void Form1::createLabels() {
  using Sizing = Big5Label::Sizing;
  Label1 = new Big5Label("Label1", {0, 1, 153, 17}, Sizing::Fixed, this);
  Label2 = new Big5Label("Label2", {120, 2, 32, 13}, Sizing::FollowText, this);
  Label3 = new Big5Label("Label3", {248, 2, 153, 17}, Sizing::Fixed, this);
  Label5 = new Big5Label("Label5", {248, 16, 153, 17}, Sizing::Fixed, this);
  Label4 = new Big5Label("Label4", {0, 16, 153, 13}, Sizing::Fixed, this);
  Label6 = new Big5Label("Label6", {120, 16, 129, 17}, Sizing::Fixed, this);
  for (Big5Label* label : {Label1, Label2, Label3, Label5, Label4, Label6}) {
    label->setObjectName(QString::fromLatin1(label->text()));
  }
}

void Form1::createControls() {
  Button1 = new PushButton(decodeBig5(kQueryCaption), {152, 32, 75, 25}, this);
  Edit5 = new CodeField(this);
  Edit5->setGeometry(0, 32, 121, 21);
  Edit5->setAccessibleName(QStringLiteral("Stock code"));
  Button4 = new PushButton(QStringLiteral("Close"), {248, 32, 75, 25}, this);

  Button1->setObjectName(QStringLiteral("Button1"));
  Edit5->setObjectName(QStringLiteral("Edit5"));
  Button4->setObjectName(QStringLiteral("Button4"));

  setTabOrder(Button1, Edit5);
  setTabOrder(Edit5, Button4);
  // The first control in the tab order takes the focus when the window first shows.
  Button1->setFocus(Qt::OtherFocusReason);

  // Wheel turns reach the window whichever control lies under the pointer.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    child->installEventFilter(this);
  }
}

std::array<HttpClient*, kPollerCount> Form1::clients() {
  return {&NMHTTP1, &NMHTTP2, &NMHTTP3, &NMHTTP4, &NMHTTP5, &NMHTTP6, &NMHTTP7};
}

void Form1::wirePollers() {
  const std::array<IntervalTimer*, kPollerCount> timers{&Timer1, &Timer2, &Timer3, &Timer4,
                                                        &Timer5, &Timer6, &Timer7};
  const std::array<TextElement*, kPollerCount> labels{Label1, Label2, Label3, Label4,
                                                      Label5, Label6, &Label7};
  const std::array<const TextElement*, kPollerCount> codes{&Edit1, &Edit2, &Edit3, &Edit4,
                                                           Edit5,  &Edit6, nullptr};
  const auto clientList = clients();
  for (int n = 1; n <= kPollerCount; ++n) {
    const auto i = static_cast<std::size_t>(n - 1);
    m_cycle.setParts(n, {timers[i], clientList[i], labels[i], codes[i]});
  }
}

void Form1::connectHandlers() {
  connect(&Timer1, &IntervalTimer::timeout, this, &Form1::Timer1Timer);
  connect(&Timer2, &IntervalTimer::timeout, this, &Form1::Timer2Timer);
  connect(&Timer3, &IntervalTimer::timeout, this, &Form1::Timer3Timer);
  connect(&Timer4, &IntervalTimer::timeout, this, &Form1::Timer4Timer);
  connect(&Timer5, &IntervalTimer::timeout, this, &Form1::Timer5Timer);
  connect(&Timer6, &IntervalTimer::timeout, this, &Form1::Timer6Timer);
  connect(&Timer7, &IntervalTimer::timeout, this, &Form1::Timer7Timer);
  connect(Button1, &QPushButton::clicked, this, &Form1::Button1Click);
  connect(Button4, &QPushButton::clicked, this, &Form1::Button4Click);
  connect(Edit5, &CodeField::changed, this, &Form1::Edit5Change);
  connect(&NMHTTP1, &HttpClient::aboutToSend, this, &Form1::NMHTTP1AboutToSend);
}

}  // namespace twticker
