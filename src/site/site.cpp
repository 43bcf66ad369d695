// A quote site's routing.
#include "site/site.h"

#include "page_form/day_record.h"
#include "site/pages.h"

namespace twticker::site {
namespace {

void answerDayRecord(Response& response, const PageSource& pages, const std::string& code) {
  std::optional<std::string> record = pages.dayRecord(code);
  if (!record) {
    response.status = 404;
    response.body = notFoundPage(pages.origin());
    return;
  }
  response.dayRecord = true;
  response.maxAgeSeconds = pages.dayRecordMaxAge();
  response.body = std::move(*record);
}

}  // namespace

Response answer(const Request& request, const PageSource& pages) {
  const bool head = request.method == "HEAD";
  Response response;
  response.software = pages.software();
  if (request.method != "GET" && !head) {
    response.status = 501;
    response.body = notFoundPage(pages.origin());
    return response;
  }
  const std::string_view path = pathOf(request.target);
  response.withBody = !head;
  if (path == kHomePath || path == kHomeFilePath) {
    response.body = pages.home();
  } else if (path == kQuotePagePath) {
    // An empty code is no stock of any site: its line stays blank, whoever serves it.
    const std::string code = queryValue(request.target, kCodeQueryKey).value_or("");
    response.body = code.empty() ? emptyCodePage(pages.origin()) : pages.quote(code);
  } else if (path == kDayRecordPath) {
    answerDayRecord(response, pages, queryValue(request.target, kCodeQueryKey).value_or(""));
  } else {
    response.status = 404;
    response.body = notFoundPage(pages.origin());
  }
  return response;
}

}  // namespace twticker::site
