// Start-up of the program: application title and icon, the ticker's options, the window's first
// showing.
#include "app/startup.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QTranslator>
#include <QWindow>

#include "core/autostart.h"
#include "core/local_relay.h"
#include "core/profile.h"
#include "core/texts.h"
#include "platform/handler_guard.h"
#include "platform/translations.h"
#include "ui/error_box.h"

// The icon's resource lives in this library: registered by hand, since nothing else refers to it.
static void registerIconResource() { Q_INIT_RESOURCE(twticker); }

namespace twticker {

namespace {

// Activates the window at its first exposure, then goes.
class FirstExposure : public QObject {
 public:
  FirstExposure(QWindow& handle, QWidget& window) : QObject(&handle), m_window(window) {
    handle.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* handle = qobject_cast<QWindow*>(watched);
    if (event->type() == QEvent::Expose && handle != nullptr && handle->isExposed()) {
      handle->removeEventFilter(this);
      m_window.activateWindow();
      deleteLater();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget& m_window;
};

}  // namespace

void prepareApplication(QApplication& app, HandlerGuard& guard, const std::string& executable) {
  const QString title = QString::fromStdString(applicationTitle(executable));
  // The application's name only: a display name would be appended to every caption on X11.
  QApplication::setApplicationName(title);
  guard.setApplicationTitle(title);
  installErrorBox(guard);
  registerIconResource();
  QIcon icon;
  for (const char* size : {"16", "32", "64"}) {
    // Read as PNG and nothing else: left to find the format, the reader would load every image
    // plugin of the system to ask it, and each would stay in memory.
    QImageReader reader(QStringLiteral(":/MAINICON/%1.png").arg(QLatin1String(size)), "png");
    reader.setAutoDetectImageFormat(false);
    icon.addPixmap(QPixmap::fromImage(reader.read()));
  }
  QApplication::setWindowIcon(icon);
  app.setQuitOnLastWindowClosed(false);
}

void installTranslation(QTranslator& translator, const std::string& executable) {
  const QString loaded = loadTranslation(translator, QLocale::system(),
                                         translationFolders(QString::fromStdString(executable)));
  if (!loaded.isEmpty()) QCoreApplication::installTranslator(&translator);
}

TickerOptions tickerOptionsFor(const std::string& settingsPath, const std::string& executable) {
  TickerOptions options;
  options.settingsPath = settingsPath;
  options.autostartEntry = autostartEntryPath(systemConfigEnvironment()).value_or(std::string());
  options.executablePath = executable;
  options.keepSettings = true;
  // The installed relay lies beside the installed ticker; a build tree has none there.
  options.relayProgram = relayProgramBeside(executable);
  return options;
}

void showFirst(TickerWindow& window) {
  window.show();
  if (QWindow* handle = window.windowHandle()) new FirstExposure(*handle, window);
}

}  // namespace twticker
