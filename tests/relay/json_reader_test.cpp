// The relay's JSON reader against a table of texts in the manner of a JSON conformance suite:
// texts every reader must take beside texts every reader must refuse, and UTF-8 the same way.
#include "relay/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace twticker::relay {
namespace {

// Reads `text` token by token to its end; whether it was one whole JSON value.
bool readsWhole(const std::string& text) {
  JsonReader reader(text, 16, 1024);
  for (int tokens = 0; tokens < 10000; ++tokens) {
    switch (reader.next()) {
      case JsonReader::Token::End:
        return true;
      case JsonReader::Token::Error:
        return false;
      default:
        break;
    }
  }
  return false;
}

struct JsonCase {
  const char* label;
  std::string text;
  bool valid;
};

TEST(JsonConformance, TakesWhatIsJsonAndRefusesWhatIsNot) {
  const JsonCase cases[] = {
      {"y_empty_object", "{}", true},
      {"y_empty_array", " [ ] ", true},
      {"y_nested", R"({"a":[1,-0.5e+3,true,false,null,{"b":"c"}]})", true},
      {"y_number_zero", "0", true},
      {"y_minus_zero", "[-0]", true},
      {"y_exponent", "[1E9,2e-1]", true},
      {"y_escapes", R"(["\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00"])", true},
      {"y_blanks_everywhere", "\t{ \"a\" :\r\n1 }\n", true},
      {"n_empty_text", "", false},
      {"n_leading_zero", "[01]", false},
      {"n_leading_zero_negative", "[-012]", false},
      {"n_trailing_comma_array", "[1,]", false},
      {"n_trailing_comma_object", R"({"a":1,})", false},
      {"n_leading_comma", "[,1]", false},
      {"n_array_closed_by_brace", "[1}", false},
      {"n_object_closed_by_bracket", R"({"a":1])", false},
      {"n_close_without_open", "]", false},
      {"n_unclosed_array", "[1", false},
      {"n_unclosed_string", R"(["abc)", false},
      {"n_raw_control_character", std::string("[\"a\x01z\"]"), false},
      {"n_raw_newline_in_string", "[\"a\nb\"]", false},
      {"n_raw_tab_in_string", "[\"a\tb\"]", false},
      {"n_bad_escape", R"(["\x41"])", false},
      {"n_short_unicode_escape", R"(["\u00e"])", false},
      {"n_point_without_digits", "[1.]", false},
      {"n_digits_only_after_point", "[.5]", false},
      {"n_plus_sign", "[+1]", false},
      {"n_exponent_without_digits", "[1e]", false},
      {"n_nan", "[NaN]", false},
      {"n_cut_literal", "[tru]", false},
      {"n_capital_literal", "[True]", false},
      {"n_missing_colon", R"({"a" 1})", false},
      {"n_key_not_a_string", "{1:2}", false},
      {"n_single_quotes", "['a']", false},
      {"n_two_values_without_comma", "[1 2]", false},
      {"n_text_after_the_value", "[1]x", false},
      {"n_two_values", "{} {}", false},
  };
  for (const JsonCase& c : cases) EXPECT_EQ(readsWhole(c.text), c.valid) << c.label;
}

TEST(JsonConformance, NestingAndStringsStopAtTheirCaps) {
  EXPECT_TRUE(readsWhole(std::string(16, '[') + std::string(16, ']')));
  EXPECT_FALSE(readsWhole(std::string(17, '[') + std::string(17, ']')));
  EXPECT_TRUE(readsWhole("[\"" + std::string(1024, 'a') + "\"]"));
  EXPECT_FALSE(readsWhole("[\"" + std::string(1025, 'a') + "\"]"));
}

struct Utf8Case {
  const char* label;
  std::string text;
  bool valid;
};

TEST(Utf8Conformance, OnlyShortestFormsOfScalarValues) {
  const Utf8Case cases[] = {
      {"y_ascii", "abc", true},
      {"y_two_bytes", "\xC3\xA9", true},
      {"y_three_bytes", "\xE5\x8F\xB0", true},
      {"y_four_bytes", "\xF0\x9F\x98\x80", true},
      {"y_last_scalar", "\xF4\x8F\xBF\xBF", true},
      {"y_last_before_surrogates", "\xED\x9F\xBF", true},
      {"n_overlong_slash_two_bytes", "\xC0\xAF", false},
      {"n_overlong_slash_three_bytes", "\xE0\x80\xAF", false},
      {"n_overlong_four_bytes", "\xF0\x80\x80\xAF", false},
      {"n_overlong_c1", "\xC1\xBF", false},
      {"n_non_continuation_second", "\xC3\x28", false},
      {"n_non_continuation_third", "\xE5\x8F\x28", false},
      {"n_lone_continuation", "\x80", false},
      {"n_cut_short", "\xE5\x8F", false},
      {"n_surrogate", "\xED\xA0\x80", false},
      {"n_past_the_last_scalar", "\xF4\x90\x80\x80", false},
      {"n_byte_f5", "\xF5\x80\x80\x80", false},
      {"n_byte_ff", "\xFF", false},
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(isUtf8(c.text), c.valid) << c.label;
}

}  // namespace
}  // namespace twticker::relay
