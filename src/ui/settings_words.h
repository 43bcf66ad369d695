// The settings form's reasons in the user's language: the form's checks say them in English,
// the window shows them through the catalogue.
#pragma once

#include <QString>
#include <string>

namespace twticker {

// A field's reason ("a code is 1 to 6 letters or digits") in the user's words.
QString problemWords(const std::string& problem);

// A form's reason ("Alert 2330: listed twice", "Code 3: ..."): the field's name and its reason
// in the user's words.
QString formProblemWords(const std::string& problem);

// Beside an empty code field: its line shows no stock.
QString emptyCodeWords();

}  // namespace twticker
