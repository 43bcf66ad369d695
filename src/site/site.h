// A quote site's routing: which page answers which request, whatever makes the pages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "page_form/page_form.h"
#include "site/http.h"
#include "site/page_templates.h"

namespace twticker::site {

// Where a site's pages come from: the simulated market or the relayed quotes.
class PageSource {
 public:
  virtual ~PageSource() = default;
  virtual std::string home() const = 0;
  // The quote page of a code, or the site's "no such stock" page.
  virtual std::string quote(std::string_view code) const = 0;
  virtual Origin origin() const = 0;
  // The Server header of the answers.
  virtual std::string_view software() const = 0;
  // The day record of a code (page_form/day_record.h) and how long it may be kept; none: the
  // site has none for it.
  virtual std::optional<std::string> dayRecord(std::string_view /*code*/) const {
    return std::nullopt;
  }
  virtual int dayRecordMaxAge() const { return 5; }
};

// kHomePath ("/") is the home page, kQuotePagePath with s=CODE ("/q/q?s=CODE") a quote page,
// kDayRecordPath with s=CODE ("/q/d?s=CODE") the code's day record when the site has one,
// anything else the not-found page. GET and HEAD only.
Response answer(const Request& request, const PageSource& pages);

}  // namespace twticker::site
