// What the ticker does with a failed fetch beside (or instead of) its error box.
#include "app/fetch_failures.h"

#include <QCoreApplication>
#include <utility>

#include "core/local_relay.h"
#include "platform/big5_qt.h"
#include "platform/tray_icon.h"

namespace twticker {

FetchFailures::FetchFailures(RelayStarter starter,
                             std::function<std::optional<ServerAddress>()> server,
                             std::function<void()> pollSoon, TrayIcon* tray)
    : m_starter(std::move(starter)),
      m_server(std::move(server)),
      m_pollSoon(std::move(pollSoon)),
      m_tray(tray) {}

void FetchFailures::answered(int /*poller*/) {
  m_starter.answered(m_server().value_or(ServerAddress{}));
  showHint();
}

bool FetchFailures::failed(int poller, const QByteArray& code, const FetchError& error,
                           TextElement& label) {
  const std::string_view message = error.what();
  if (m_starter.fetchFailed(m_server().value_or(ServerAddress{}), message) ==
      RelayStarter::Outcome::Started) {
    m_pollSoon();
  }
  showHint();
  const QString hint = this->hint();
  if (m_errorBoxes) {
    // The box opens as it always does; the empty line's tooltip says what to do about it.
    if (!hint.isEmpty()) label.setFailureWords(hint);
    return false;
  }
  // The caption keeps the last index it had; the tray's tooltip carries the hint.
  if (kPollerRows.at(static_cast<std::size_t>(poller - 1)).kind == PollerKind::Index) return true;
  const QByteArray words(message.data(), static_cast<qsizetype>(message.size()));
  label.setText(code.isEmpty() ? words : code + "  " + words);
  QString said = big5::decode(code).trimmed();
  said += (said.isEmpty() ? QString() : QStringLiteral(": ")) + QString::fromLatin1(words);
  if (!hint.isEmpty()) said += u'\n' + hint;
  label.setFailureWords(said);
  return true;
}

QString FetchFailures::hint() const {
  if (!m_starter.notRunning()) return {};
  return QCoreApplication::translate("FetchFailures",
                                     "quote-relay is not running; turn it on with: %1")
      .arg(QString::fromLatin1(kRelayTurnOnCommand.data(),
                               static_cast<qsizetype>(kRelayTurnOnCommand.size())));
}

void FetchFailures::showHint() {
  if (m_tray != nullptr) m_tray->setNotice(hint());
}

}  // namespace twticker
