// The ticker's day chart: the popup that resting on a line opens, and the fetch of its record
// from the quote site of set.ini.
#include <chrono>

#include "app/ticker.h"
#include "core/url.h"
#include "page_form/day_record.h"
#include "ui/day_chart_hover.h"
#include "ui/day_chart_popup.h"

namespace twticker {

void Ticker::createDayChart() {
  m_dayChartClient.setTimeOut(m_timeOut);
  m_dayChartPopup = std::make_unique<DayChartPopup>(
      [this](const QByteArray& code) { return fetchDayRecord(code); });
  // A record is new no sooner than the line's own refresh.
  m_dayChartPopup->setRefresh(std::chrono::milliseconds(kPollerRows[0].period / m_periodDivisor));
  m_dayChartPopup->showColours(m_settings.colours);
  m_dayChartHover = std::make_unique<DayChartHover>(
      m_window, *m_dayChartPopup, [this](int slot) -> std::optional<QByteArray> {
        const TextElement* code = codeSourceOf(slot);
        return code ? std::optional(code->text()) : std::nullopt;
      });
}

std::optional<QByteArray> Ticker::fetchDayRecord(const QByteArray& code) {
  if (!m_settings.server || m_dayChartClient.busy()) return std::nullopt;
  const std::string path = std::string(kDayRecordPath) + "?" + std::string(kCodeQueryKey) + "=" +
                           percentEncodeQueryValue(code.toStdString());
  try {
    m_dayChartClient.get(m_settings.server->host, m_settings.server->port, path);
  } catch (const std::exception&) {
    return std::nullopt;  // no chart: the line's details stay as they are
  }
  return m_dayChartClient.body();
}

}  // namespace twticker
