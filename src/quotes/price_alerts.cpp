// Price alerts on the Qt side: lines read, thresholds checked, notifications handed on.
#include "quotes/price_alerts.h"

#include <QCoreApplication>
#include <cstdint>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include "core/quote_numbers.h"
#include "platform/big5_qt.h"

namespace twticker {

namespace {

// The line as the window draws it, on one line: control characters from the page would break
// the notification's summary or the line on stderr.
QString summaryOf(const QByteArray& shownLine) {
  QString text = big5::decode(shownLine);
  for (QChar& c : text) {
    if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
  }
  return text.trimmed();
}

// A move in tenths of a percent as "5.2".
QString percentText(std::int64_t tenths) {
  return QString::number(tenths / 10) + u'.' + QString::number(tenths % 10);
}

QString said(const char* source, const QString& code) {
  return QCoreApplication::translate("PriceAlerts", source).arg(code);
}

}  // namespace

QString alertNotice(const Alert& alert) {
  // Alert codes hold only letters and digits.
  const QString code = QString::fromStdString(alert.code);
  const QString amount = QString::fromStdString(decimalText(alert.amount));
  switch (alert.kind) {
    case AlertKind::AtOrBelow:
      return said(QT_TRANSLATE_NOOP("PriceAlerts", "%1 at or below %2"), code).arg(amount);
    case AlertKind::AtOrAbove:
      return said(QT_TRANSLATE_NOOP("PriceAlerts", "%1 at or above %2"), code).arg(amount);
    case AlertKind::UpToday:
      return said(QT_TRANSLATE_NOOP("PriceAlerts", "%1 up %2 % today"), code)
          .arg(percentText(alert.amount));
    case AlertKind::DownToday:
      return said(QT_TRANSLATE_NOOP("PriceAlerts", "%1 down %2 % today"), code)
          .arg(percentText(alert.amount));
    case AlertKind::AtLimitUp:
      return said(QT_TRANSLATE_NOOP("PriceAlerts", "%1 at limit up"), code);
    case AlertKind::AtLimitDown:
      return said(QT_TRANSLATE_NOOP("PriceAlerts", "%1 at limit down"), code);
    case AlertKind::OffLimit:
      return said(QT_TRANSLATE_NOOP("PriceAlerts", "%1 off its limit"), code);
    case AlertKind::Halted:
      return said(QT_TRANSLATE_NOOP("PriceAlerts", "%1 halted"), code);
    case AlertKind::TradingAgain:
      return said(QT_TRANSLATE_NOOP("PriceAlerts", "%1 trading again"), code);
  }
  return code;
}

PriceAlerts::PriceAlerts(AlertSettings settings, AlertNotifier& notifier, LineWriter lineWriter)
    : m_watch(std::move(settings)), m_notifier(notifier), m_lineWriter(std::move(lineWriter)) {}

void PriceAlerts::lineWritten(const QByteArray& code, const QuoteExtraction& pieces,
                              const QByteArray& shownLine,
                              const std::optional<QuoteDetails>& details) noexcept {
  try {
    const std::string_view codeBytes(code.constData(), static_cast<std::size_t>(code.size()));
    std::vector<Alert> alerts =
        m_watch.observe(codeBytes, readQuoteNumbers(pieces.price, pieces.change));
    if (details) {
      for (Alert& alert : m_watch.observeState(codeBytes, details->state)) {
        alerts.push_back(std::move(alert));
      }
    }
    if (alerts.empty()) return;
    const QString summary = summaryOf(shownLine);
    for (const Alert& alert : alerts) m_notifier.notify(summary, alertNotice(alert));
  } catch (const std::exception& error) {
    try {
      m_lineWriter(std::string("price alert not shown: ") + error.what());
    } catch (...) {
    }
  } catch (...) {
  }
}

}  // namespace twticker
