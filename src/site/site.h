// A quote site's routing: which page answers which request, whatever makes the pages.
#pragma once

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
};

// kHomePath ("/") is the home page, kQuotePagePath with s=CODE ("/q/q?s=CODE") a quote page,
// anything else the not-found page. GET and HEAD only.
Response answer(const Request& request, const PageSource& pages);

}  // namespace twticker::site
