// The pages' HTML templates, in UTF-8 here and in Big5 once converted.
#include "site/page_templates.h"

#include <algorithm>
#include <stdexcept>

#include "big5/big5.h"
#include "page_form/page_form.h"

namespace twticker::site {
namespace {

// Whether code page 950 lacked something of `utf8`: "?" is one byte in UTF-8 and in Big5, and
// never the second byte of a Big5 character, so any more of them than the text had stand for
// what could not be held.
bool unheld(std::string_view utf8, std::string_view big5) {
  return std::ranges::count(big5, '?') != std::ranges::count(utf8, '?');
}

// The pieces in order, as one text.
std::string join(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) text += piece;
  return text;
}

std::string head() {
  return join(
      {"<html>\n<head>\n"
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=big5\">\n"
       "<title>$title$ - 台股即時報價</title>\n"
       "<style>td.chg{text-align:right} td.up{color:#ff0000} td.down{color:#009900}"
       "</style>\n</head>\n<body bgcolor=#ffffff>\n"
       "<table width=100% border=0 cellspacing=0 cellpadding=2><tr>\n<td><a href=\"",
       kHomePath, "\"><b>台股即時報價</b></a></td>\n<td align=right><a href=\"", kHomePath,
       "\">首頁</a> | <a href=\"", kQuoteRequestPrefix, "0050\">ETF</a> | <a href=\"",
       kQuoteRequestPrefix, "2330\">熱門股</a> | <a href=\"", kHomePath,
       "\">大盤走勢</a></td>\n</tr></table>\n<hr size=1>\n"});
}

std::string formStart() { return join({"<form action=\"", kQuotePagePath, "\" method=get>\n"}); }

std::string formEnd() {
  return join({"股票代號：<input type=text name=", kCodeQueryKey,
               " size=8 maxlength=10 value=\"$code$\">\n<input type=submit value=\"查詢\">\n"
               "</form>\n"});
}

// The footer's notice says where the prices come from.
constexpr std::string_view kSimulatedNotice = "本站報價為模擬資料，僅供測試，不代表實際成交。";
constexpr std::string_view kRelayedNotice =
    "本站報價轉自臺灣證券交易所基本市況報導網站，僅供參考；時間欄為報價時間。";

std::string foot(std::string_view notice) {
  std::string text = "<hr size=1>\n<p><font size=-1>";
  text += notice;
  text += "</font></p>\n</body>\n</html>\n";
  return text;
}

// The name rides in the form's hidden field.
std::string hiddenName() {
  return join({"<input type=hidden name=\"", kNameMarker, kNameGap, "$name$\">\n"});
}

// The cells in the order the ticker cuts them: the first kTimeMarker of the page is the time
// cell's, then come the price cell and the change cell; the other cells follow them.
std::string quoteTable() {
  return join(
      {"<table border=0 cellspacing=1 cellpadding=3 bgcolor=#cccccc>\n"
       "<tr bgcolor=#fff0c1>\n<th>股票代號</th><th>時間</th><th>成交</th><th>買進</th>"
       "<th>賣出</th><th>漲跌</th><th>張數</th><th>昨收</th><th>開盤</th><th>最高</th>"
       "<th>最低</th><th>個股資料</th>\n</tr>\n<tr bgcolor=#ffffff>\n"
       "<td align=center><a href=\"",
       kQuoteRequestPrefix, "$code$\">$code$$name$</a></td>\n<td align=center ", kTimeMarker,
       "$time$</td>\n<td align=center ", kPriceMarker, "$price$</b></td>\n",
       "<td align=center nowrap>$bid$</td>\n<td align=center nowrap>$ask$</td>\n"
       "<td align=center ",
       kChangeMarker, kFontColour, "$colour$", kTagEnd, "$change$</font></td>\n",
       "<td align=center nowrap>$volume$</td>\n"
       "<td align=center nowrap>$reference$</td>\n"
       "<td align=center nowrap>$open$</td>\n"
       "<td align=center nowrap>$high$</td>\n"
       "<td align=center nowrap>$low$</td>\n<td align=center><a href=\"",
       kQuoteRequestPrefix, "$code$\">基本</a></td>\n</tr>\n</table>\n$state$"});
}

constexpr std::string_view kUnknownBody =
    "<p><font color=#ff0000><b>查無此股票資料：「$code$」</b></font></p>\n"
    "<p>請確認股票代號後重新查詢。</p>\n";

std::string notFoundBody() {
  return join({"<p><b>找不到網頁</b></p>\n<p>您要找的網頁不存在，請回到<a href=\"", kHomePath,
               "\">首頁</a>。</p>\n"});
}

constexpr std::string_view kHomeBody =
    "<p>更新時間 $time$</p>\n"
    "<table border=0 cellspacing=1 cellpadding=3>\n"
    "<tr><th>指數</th><th>漲跌</th><th>點數</th></tr>\n$indices$</table>\n"
    "<h3>熱門股</h3>\n<table border=0 cellspacing=1 cellpadding=3>\n"
    "<tr><th>股票</th><th>成交</th><th>漲跌</th></tr>\n$stocks$</table>\n$state$";

// The first index row's change cell is the one the ticker's caption is cut from.
std::string indexRow() {
  return join({"<tr><td><span>$name$", kChangeCellMarker, kClassPrefix, "$direction$", kClassEnd,
               "$change$</td><td class=\"idx\">$value$</td></tr>\n"});
}

std::string indexStatusRow() {
  return join({"<tr><td><span>加權指數", kChangeCellMarker, "$words$", kClassEnd,
               "－</td><td class=\"idx\">－</td></tr>\n"});
}

std::string stockRow() {
  return join({"<tr><td><a href=\"", kQuoteRequestPrefix,
               "$code$\">$code$ $name$</a></td><td align=right>$price$</td><td align=right><font",
               kFontColour, "$colour$", kTagEnd, "$change$</font></td></tr>\n"});
}

std::string page(std::string_view notice, std::string_view body, std::string_view beforeBody = {}) {
  return join({head(), beforeBody, body, foot(notice)});
}

std::string form(std::string_view hidden = {}) { return join({formStart(), hidden, formEnd()}); }

PageTemplates convert(std::string_view notice) {
  PageTemplates t;
  t.quote = ownBig5(page(notice, quoteTable(), form(hiddenName())));
  t.unknown = ownBig5(page(notice, kUnknownBody, form()));
  t.notFound = ownBig5(page(notice, notFoundBody()));
  t.home = ownBig5(page(notice, kHomeBody, form()));
  t.indexRow = ownBig5(indexRow());
  t.indexStatusRow = ownBig5(indexStatusRow());
  t.stockRow = ownBig5(stockRow());
  t.quoteTitle = ownBig5(" 個股報價");
  t.unknownTitle = ownBig5("查無此股票資料");
  t.notFoundTitle = ownBig5("找不到網頁");
  t.homeTitle = ownBig5("首頁");
  return t;
}

}  // namespace

std::string ownBig5(std::string_view utf8) {
  std::string big5 = big5::encode(utf8);
  if (unheld(utf8, big5)) {
    throw std::runtime_error("no Big5 form for a character of \"" + std::string(utf8) + "\"");
  }
  return big5;
}

const PageTemplates& pageTemplates(Origin origin) {
  static const PageTemplates simulated = convert(kSimulatedNotice);
  static const PageTemplates relayed = convert(kRelayedNotice);
  return origin == Origin::Relayed ? relayed : simulated;
}

std::string fill(std::string_view big5Template, Fields fields) {
  std::string out;
  std::size_t at = 0;
  while (at < big5Template.size()) {
    const std::size_t open = big5Template.find('$', at);
    if (open == std::string_view::npos) break;
    const std::size_t close = big5Template.find('$', open + 1);
    if (close == std::string_view::npos) throw std::logic_error("unclosed field in a template");
    const std::string_view key = big5Template.substr(open + 1, close - open - 1);
    out += big5Template.substr(at, open - at);
    bool found = false;
    for (const auto& [name, value] : fields) {
      if (name == key) {
        out += value;
        found = true;
        break;
      }
    }
    if (!found) throw std::logic_error("no value for template field " + std::string(key));
    at = close + 1;
  }
  out += big5Template.substr(at);
  return out;
}

}  // namespace twticker::site
