// A quote site's routing.
#include "site/site.h"

#include "site/pages.h"

namespace twticker::site {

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
  } else {
    response.status = 404;
    response.body = notFoundPage(pages.origin());
  }
  return response;
}

}  // namespace twticker::site
