// The quote page's form, defined once: the paths, the markers the ticker cuts by and the offsets
// and widths of its cuts, the words, the change cell's markers and the state element's names.
// The ticker's cutting (src/core) and the quote sites' writing (src/site, src/relay, quote-sim)
// both take them from here, so that a page written is a page the ticker can cut.
#pragma once

#include <cstddef>
#include <string_view>

namespace twticker {

// Paths. A quote page answers kQuotePagePath with the code as the value of kCodeQueryKey.
inline constexpr std::string_view kHomePath = "/";
inline constexpr std::string_view kHomeFilePath = "/index.html";  // the home page's other name
inline constexpr std::string_view kQuotePagePath = "/q/q";
inline constexpr std::string_view kCodeQueryKey = "s";
// What a ticker asks before the encoded code: kQuotePagePath, "?", kCodeQueryKey and "=".
inline constexpr std::string_view kQuoteRequestPrefix = "/q/q?s=";
static_assert(kQuoteRequestPrefix.starts_with(kQuotePagePath) &&
              kQuoteRequestPrefix.substr(kQuotePagePath.size()) == "?s=" && kCodeQueryKey == "s");

// The quote page's cells, in the order they stand. The first kTimeMarker of the page opens the
// time cell; the name stands in a hidden field named kNameMarker; the price cell opens with
// kPriceMarker and the change cell with kChangeMarker.
inline constexpr std::string_view kTimeMarker = "nowrap>";
inline constexpr std::string_view kNameMarker = "stkname";
inline constexpr std::string_view kPriceMarker = "nowrap><b>";
inline constexpr std::string_view kChangeMarker = "nowrap><font";

// What stands between a marker and the bytes cut: the hidden field's value opens after
// kNameGap; the change cell's font tag carries kFontColour, a colour of kColourBytes ("#ff0000")
// and kTagEnd.
inline constexpr std::string_view kNameGap = "\" value=\"";
inline constexpr std::string_view kFontColour = " color=";
inline constexpr std::size_t kColourBytes = 7;
inline constexpr std::string_view kTagEnd = ">";

// The cuts: where each starts, counted from the marker's position as the ticker's find gives it
// (1-based), and how many bytes it takes.
inline constexpr long long kTimeCutOffset = kTimeMarker.size();
inline constexpr std::size_t kTimeOfDayWidth = 5;  // the time cell's "HH:MM"
inline constexpr long long kTimeCutBytes = kTimeOfDayWidth;
inline constexpr long long kNameCutOffset = kNameMarker.size() + kNameGap.size();
inline constexpr long long kNameCutBytes = 6;       // a name of three Big5 characters
inline constexpr long long kShortNameCutBytes = 4;  // when the probe's 5th byte closes the field
inline constexpr char kNameEndByte = '"';
inline constexpr long long kPriceCutOffset = kPriceMarker.size();
inline constexpr long long kPriceCutBytes = 5;       // "123.5", "1,050"
inline constexpr long long kShortPriceCutBytes = 4;  // when the probe's 5th byte opens a tag
inline constexpr char kPriceEndByte = '<';
inline constexpr long long kChangeCutOffset =
    kChangeMarker.size() + kFontColour.size() + kColourBytes + kTagEnd.size();
inline constexpr long long kChangeCutBytes = 7;  // the sign's two bytes and five of amount
inline constexpr long long kProbeBytes = 5;      // the name's and the price's probe cut
static_assert(kTimeCutOffset == 7 && kNameCutOffset == 16 && kPriceCutOffset == 10 &&
              kChangeCutOffset == 27);

// The widths the sites pad to, so that the ticker's cuts end where they should.
inline constexpr std::size_t kChangeAmountWidth = 5;  // the change cell's amount, blank-padded
inline constexpr std::size_t kChangeCellWidth = 7;    // the change cell, sign and amount
inline constexpr std::size_t kShortCodeWidth = 4;     // a status page's code in the name's place
inline constexpr std::size_t kLongCodeWidth = 6;
static_assert(kChangeCellWidth == kChangeCutBytes && kLongCodeWidth == kNameCutBytes &&
              kShortCodeWidth == kShortNameCutBytes);

// The Big5 markers of a change cell: "△" for a rise, "▽" for a fall.
inline constexpr std::string_view kRiseMarker = "\xA1\xB5";
inline constexpr std::string_view kFallMarker = "\xA1\xBE";

// The words of a quote line: the update time's prefix and the blanks between the pieces.
inline constexpr std::string_view kUpdateTimePrefix = "Update TIME:  ";
inline constexpr std::string_view kPieceGap = "  ";

// What a status page says in the price's place for a code without a quote (UTF-8; the pages carry
// it in Big5): no exchange knows the code, or its first answer is still on the way. A ticker says
// the second too while a changed line waits for its first page.
inline constexpr std::string_view kUnknownCodeWord = "查無";
inline constexpr std::string_view kWaitingCodeWord = "稍候";

// The home page's index table: the first change cell opens with kChangeCellMarker, then the
// class word ("chg up", "chg down", "chg flat"), a quote, ">" and the movement.
inline constexpr std::string_view kChangeCellMarker = "</span></td><td class=\"";
inline constexpr std::string_view kClassPrefix = "chg ";
inline constexpr std::string_view kRiseClass = "chg up";
inline constexpr std::string_view kFallClass = "chg down";
inline constexpr std::string_view kFlatClass = "chg flat";
inline constexpr std::string_view kClassEnd = "\">";
inline constexpr long long kIndexCutOffset = kChangeCellMarker.size();
// The caption's bytes when the class is no word of these: a status home page's words.
inline constexpr long long kIndexCutBytes = 14;
inline constexpr std::size_t kIndexWordsWidth = kIndexCutBytes;
inline constexpr long long kRiseValueOffset =
    kIndexCutOffset + kRiseClass.size() + kClassEnd.size();
inline constexpr long long kFallValueOffset =
    kIndexCutOffset + kFallClass.size() + kClassEnd.size();
inline constexpr long long kIndexValueBytes = 5;
inline constexpr std::size_t kIndexChangeWidth = kIndexValueBytes;  // the movement, blank-padded
static_assert(kRiseValueOffset == 31 && kFallValueOffset == 33);

// Big5 fixed texts of the caption: "漲:   ", "跌:   " and "清盤".
inline constexpr std::string_view kRiseText = "\xBA\xA6:   ";
inline constexpr std::string_view kFallText = "\xB6\x5E:   ";
inline constexpr std::string_view kFlatText = "\xB2\x4D\xBD\x4C";

// The state element (page_form/quote_state.h): its opening bytes, what the ticker finds it by,
// and its attributes, each written as ` data-NAME="VALUE"`.
inline constexpr std::string_view kStateElementMarker = "<p id=\"twstate\"";
inline constexpr std::string_view kStateAttributePrefix = " data-";
inline constexpr std::string_view kStateAttribute = "state";
inline constexpr std::string_view kMarketAttribute = "market";
inline constexpr std::string_view kTimeAttribute = "time";
inline constexpr std::string_view kPercentAttribute = "pct";
inline constexpr std::string_view kVolumeAttribute = "volume";
inline constexpr std::string_view kBidAttribute = "bid";
inline constexpr std::string_view kAskAttribute = "ask";
inline constexpr std::string_view kOpenAttribute = "open";
inline constexpr std::string_view kHighAttribute = "high";
inline constexpr std::string_view kLowAttribute = "low";
inline constexpr std::string_view kResumeAttribute = "resume";
inline constexpr std::string_view kAgeAttribute = "age";
inline constexpr std::string_view kSourceAttribute = "source";
inline constexpr std::string_view kBidsAttribute = "bids";
inline constexpr std::string_view kAsksAttribute = "asks";
// Why a line is offline or stale, and since when (written only when known).
inline constexpr std::string_view kReasonAttribute = "reason";
inline constexpr std::string_view kWaitAttribute = "wait";
inline constexpr std::string_view kSinceAttribute = "since";

}  // namespace twticker
