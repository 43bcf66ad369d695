// The settings window's name lookup: the quote page of a code as it is typed, fetched from the
// host in the form through the ticker's own fetch and cut, its name shown beside the field.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "core/holdings_form.h"
#include "core/quote_page.h"
#include "core/url.h"
#include "platform/big5_qt.h"
#include "ui/holdings_table.h"
#include "ui/settings_window.h"

namespace twticker {

void SettingsWindow::lookUpName(int line) {
  const auto i = static_cast<std::size_t>(line - 1);
  const std::string code = m_codes[i]->text().trimmed().toStdString();
  if (code.empty() || codeProblem(code)) return;
  const std::optional<ServerAddress> server =
      parseHostSetting(m_host->text().trimmed().toStdString());
  if (!server) {
    m_names[i]->setText(tr("(no quote host to ask)"));
    return;
  }
  // A lookup of this line still waits further down the stack: ask again once it is back.
  if (m_lookupClients[i]->busy()) {
    m_lookupTimers[i].start();
    return;
  }
  const QPointer<SettingsWindow> alive(this);
  const QString name = lookUpNameOf(line, code, *server);
  // The window went while the fetch waited, or the code was typed on: nothing to show.
  if (alive.isNull() || m_codes[i]->text().trimmed().toStdString() != code) return;
  m_names[i]->setText(name);
}

QString SettingsWindow::lookUpNameOf(int line, const std::string& code,
                                     const ServerAddress& server) {
  return lookUpNameWith(*m_lookupClients.at(static_cast<std::size_t>(line - 1)), code, server);
}

void SettingsWindow::lookUpHoldingNames() {
  const std::optional<ServerAddress> server =
      parseHostSetting(m_host->text().trimmed().toStdString());
  if (!server) return;
  if (m_holdingsLookupClient->busy()) {
    m_holdingsLookupTimer.start();
    return;
  }
  const QPointer<SettingsWindow> alive(this);
  for (const QString& code : m_holdings->codes()) {
    const std::string codeBytes = code.toStdString();
    if (holdingProblem({codeBytes, "1", true, "1"})) continue;
    const QString name = lookUpNameWith(*m_holdingsLookupClient, codeBytes, *server);
    if (alive.isNull()) return;  // the window went while the fetch waited
    m_holdings->showName(code, name);
  }
}

QString SettingsWindow::lookUpNameWith(HttpClient& client, const std::string& code,
                                       const ServerAddress& server) {
  try {
    client.get(server.host, server.port, quotePagePath(code));
  } catch (const FetchAbandoned&) {
    return {};  // the client (and the window) may be gone: touch nothing
  } catch (const FetchError& error) {
    return tr("offline: %1").arg(QString::fromLocal8Bit(error.what()));
  } catch (...) {
    return {};
  }
  const QByteArray& body = client.body();
  if (body.isEmpty()) return tr("(no answer)");
  // The name as the quote line starts: the page's own words (查無, 離線) included.
  const QuoteExtraction piece =
      extractQuote({body.constData(), static_cast<std::size_t>(body.size())}, false);
  return big5::decode(QByteArray::fromStdString(piece.name)).trimmed();
}

}  // namespace twticker
