// quote-sim's HTTP side: request heads, query values, answers and which page answers what.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "big5/big5.h"
#include "core/quote_page.h"
#include "quote-sim/site.h"
#include "site/page_templates.h"

namespace twticker::sim {
using namespace twticker::site;
namespace {

struct HeadCase {
  const char* label;
  std::string received;
  HeadState state;
  std::string target;
};

void PrintTo(const HeadCase& c, std::ostream* os) { *os << c.label; }

class RequestHeads : public testing::TestWithParam<HeadCase> {};

TEST_P(RequestHeads, ParsedOnlyOnceTheEmptyLineIsIn) {
  const ParsedHead head = parseHead(GetParam().received);
  EXPECT_EQ(head.state, GetParam().state);
  if (head.state == HeadState::Complete) {
    EXPECT_EQ(head.request.target, GetParam().target);
  }
}

INSTANTIATE_TEST_SUITE_P(
    QuoteSim, RequestHeads,
    testing::Values(
        HeadCase{"ticker", "GET /q/q?s=2330 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n",
                 HeadState::Complete, "/q/q?s=2330"},
        HeadCase{"bare_lf", "GET / HTTP/1.1\nHost: x\n\n", HeadState::Complete, "/"},
        HeadCase{"half_a_line", "GET /q/q?s=23", HeadState::Incomplete, ""},
        HeadCase{"headers_not_ended", "GET / HTTP/1.0\r\nHost: x\r\n", HeadState::Incomplete, ""},
        HeadCase{"no_version", "GET /\r\n\r\n", HeadState::Bad, ""},
        HeadCase{"not_http", "GET / SPDY/3\r\n\r\n", HeadState::Bad, ""},
        HeadCase{"relative_target", "GET q/q HTTP/1.0\r\n\r\n", HeadState::Bad, ""},
        HeadCase{"binary", std::string("\x16\x03\x01 \x02 \x03\r\n\r\n"), HeadState::Bad, ""}),
    [](const testing::TestParamInfo<HeadCase>& info) { return std::string(info.param.label); });

TEST(QuoteSimHttp, QueryValuesArePercentDecoded) {
  EXPECT_EQ(queryValue("/q/q?s=2330", "s"), "2330");
  EXPECT_EQ(queryValue("/q/q?s=%32%33%33%30", "s"), "2330");
  EXPECT_EQ(queryValue("/q/q?x=1&s=0050&s=2330", "s"), "0050");
  EXPECT_EQ(queryValue("/q/q?s=23%2", "s"), "23%2");
  EXPECT_EQ(queryValue("/q/q?s=a+b%20c", "s"), "a b c");
  EXPECT_EQ(queryValue("/q/q?s=", "s"), "");
  EXPECT_EQ(queryValue("/q/q?s", "s"), "");
  EXPECT_EQ(queryValue("/q/q?ss=1", "s"), std::nullopt);
  EXPECT_EQ(queryValue("/q/q", "s"), std::nullopt);
}

TEST(QuoteSimHttp, AnswerDeclaresItsLengthAndCharset) {
  const std::string bytes = responseBytes(Response{200, "\xA5\x78<html>", true});
  const std::string head = bytes.substr(0, bytes.find("\r\n\r\n") + 4);
  EXPECT_TRUE(head.starts_with("HTTP/1.0 200 OK\r\n"));
  EXPECT_NE(head.find("\r\nContent-Type: text/html; charset=big5\r\n"), std::string::npos);
  EXPECT_NE(head.find("\r\nContent-Length: 8\r\n"), std::string::npos);
  EXPECT_NE(head.find("\r\nConnection: close\r\n"), std::string::npos);
  EXPECT_EQ(bytes.substr(head.size()), "\xA5\x78<html>");
  const std::string headOnly = responseBytes(Response{200, "12345", false});
  EXPECT_TRUE(
      headOnly.ends_with("Content-Length: 5\r\nCache-Control: no-cache\r\n"
                         "Connection: close\r\n\r\n"));
}

// The Server header names the site that answered, and is left out when nothing names one (a
// bare answer must not claim to come from either program).
TEST(QuoteSimHttp, ServerHeaderOnlyWhenTheAnswerNamesItsSoftware) {
  Response named{200, "x", true};
  named.software = "quote-relay";
  const std::string namedBytes = responseBytes(named);
  EXPECT_NE(namedBytes.find("\r\nServer: quote-relay\r\n"), std::string::npos) << namedBytes;
  const std::string bareBytes = responseBytes(Response{400, "x", true});
  EXPECT_EQ(bareBytes.find("Server:"), std::string::npos) << bareBytes;
  EXPECT_TRUE(bareBytes.starts_with("HTTP/1.0 400 Bad Request\r\nContent-Type: "));
}

TEST(QuoteSimHttp, LogLineShowsOddBytesEscaped) {
  EXPECT_EQ(printableFirstLine("GET /q/q?s=\xA5\x78 HTTP/1.0\r\nHost: x\r\n"),
            "GET /q/q?s=\\xa5x HTTP/1.0");
  EXPECT_EQ(printableFirstLine("GET /" + std::string(300, 'a'), 10), "GET /aaaaa");
}

struct RouteCase {
  const char* label;
  std::string method;
  std::string target;
  int status;
  std::string mustHold;  // UTF-8, looked for in Big5
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.label; }

class Routes : public testing::TestWithParam<RouteCase> {};

TEST_P(Routes, PageForEachRequest) {
  const Market market(5);
  const RouteCase& c = GetParam();
  const Response response = answer(Request{c.method, c.target, "HTTP/1.0"}, market, "11:11");
  EXPECT_EQ(response.status, c.status);
  EXPECT_NE(response.body.find(big5::encode(c.mustHold)), std::string::npos);
  EXPECT_EQ(response.withBody, c.method != "HEAD");
}

INSTANTIATE_TEST_SUITE_P(
    QuoteSim, Routes,
    testing::Values(
        RouteCase{"home", "GET", "/", 200, "<td><span>加權指數</span></td><td class=\"chg "},
        RouteCase{"quote", "GET", "/q/q?s=2330", 200, "name=\"stkname\" value=\"台積電\""},
        RouteCase{"quote_encoded", "GET", "/q/q?s=%32%33%31%37", 200, "value=\"鴻海\""},
        RouteCase{"quote_time", "GET", "/q/q?s=2454", 200, "nowrap>11:11</td>"},
        RouteCase{"head", "HEAD", "/q/q?s=0050", 200, "value=\"元大台灣50\""},
        RouteCase{"unknown_code", "GET", "/q/q?s=9999", 200, "nowrap><b>查無</b>"},
        RouteCase{"no_code", "GET", "/q/q", 200, "nowrap><b>     </b>"},
        RouteCase{"other_path", "GET", "/favicon.ico", 404, "找不到網頁"},
        RouteCase{"post", "POST", "/", 501, "找不到網頁"}),
    [](const testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.label); });

struct OddCodeCase {
  const char* label;
  std::string target;
  std::string expectedLineUtf8;  // the ticker's cut of the answer, in UTF-8
};

void PrintTo(const OddCodeCase& c, std::ostream* os) { *os << c.label; }

class OddCodes : public testing::TestWithParam<OddCodeCase> {};

// An unknown code reads as the relay's words and an empty one as a blank line: never a fragment of
// the page's markup, on the line or in the update time.
TEST_P(OddCodes, TheTickersCutReadsAsWords) {
  const Market market(5);
  const Response response = answer(Request{"GET", GetParam().target, "HTTP/1.0"}, market, "11:11");
  const QuoteExtraction cut = extractQuote(response.body, true);
  const std::string line = quoteLine(cut);
  EXPECT_EQ(line, big5::encode(GetParam().expectedLineUtf8));
  EXPECT_EQ(line.find_first_of("<>=\"\n"), std::string::npos) << line;
  EXPECT_EQ(cut.updateTime, std::string(kUpdateTimePrefix) + "--:--");
}

INSTANTIATE_TEST_SUITE_P(
    QuoteSim, OddCodes,
    testing::Values(OddCodeCase{"unknown", "/q/q?s=9999", "9999  查無         "},
                    OddCodeCase{"unknown_long", "/q/q?s=ABCDEFGH", "ABCDEF  查無         "},
                    OddCodeCase{"unknown_five", "/q/q?s=12345", "12345   查無         "},
                    OddCodeCase{"markup", "/q/q?s=%3Cmeta%3E", "meta  查無         "},
                    OddCodeCase{"nothing_echoable", "/q/q?s=%3C%3E", "?     查無         "},
                    OddCodeCase{"empty", "/q/q?s=", "                    "},
                    OddCodeCase{"no_query", "/q/q", "                    "}),
    [](const testing::TestParamInfo<OddCodeCase>& info) { return std::string(info.param.label); });

TEST(QuoteSimSite, TaipeiTimeIsEightHoursAheadOfUtc) {
  EXPECT_EQ(taipeiTimeOfDay(0), "08:00");
  EXPECT_EQ(taipeiTimeOfDay(1700000000), "06:13");  // 2023-11-14 22:13:20 UTC
  EXPECT_EQ(taipeiTimeOfDay(16 * 3600 + 59 * 60 + 59), "00:59");
}

TEST(QuoteSimBig5, ConvertsAndRefusesWhatBig5Lacks) {
  EXPECT_EQ(ownBig5("台積電△▽"), "\xA5\x78\xBF\x6E\xB9\x71\xA1\xB5\xA1\xBE");
  EXPECT_EQ(ownBig5("2330 <b>"), "2330 <b>");
  EXPECT_THROW(ownBig5("\xF0\x9F\x98\x80"), std::runtime_error);  // an emoji
  EXPECT_THROW(ownBig5("\xE5\x8F"), std::runtime_error);          // a cut-off character
}

}  // namespace
}  // namespace twticker::sim
