// The pages' HTML templates: written in UTF-8, converted to Big5 once, filled per request.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace twticker::site {

struct PageTemplates {
  std::string quote;     // one stock's quote page
  std::string unknown;   // "查無此股票資料"
  std::string notFound;  // any other path
  std::string home;      // the home page around its rows
  std::string indexRow;  // one index of the home page
  // The market index's row while it is not known: words in place of the change cell's class.
  std::string indexStatusRow;
  std::string stockRow;  // one stock of the home page's list
  // Page titles (the site's name follows them).
  std::string quoteTitle;  // after the stock's name and code: " 個股報價"
  std::string unknownTitle;
  std::string notFoundTitle;
  std::string homeTitle;
};

// Where a site's prices come from: the simulator's walk or the exchange's service.
enum class Origin { Simulated, Relayed };

// The Big5 bytes of one of the site's own UTF-8 texts (its templates, titles and words, the
// simulator's listed names): code page 950 as big5/big5.h writes it, but a character without a
// Big5 form (or a byte that is no UTF-8) is a mistake in the program's own text, so it throws
// std::runtime_error instead of becoming "?".
std::string ownBig5(std::string_view utf8);

// The Big5 templates, converted on first use; throws std::runtime_error when one has a
// character without a Big5 form. Only the footer's notice differs between the origins.
const PageTemplates& pageTemplates(Origin origin = Origin::Simulated);

using Fields = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// The template with every "$key$" replaced by its value's bytes. '$' is no Big5 byte, so
// Chinese text in the template never looks like a field. Throws std::logic_error for a key
// without a value.
std::string fill(std::string_view big5Template, Fields fields);

}  // namespace twticker::site
