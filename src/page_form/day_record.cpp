// The day record, written and read back with every bound checked.
#include "page_form/day_record.h"

#include <algorithm>
#include <charconv>

#include "core/clock_time.h"

namespace twticker {
namespace {

bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

template <typename Number>
std::optional<Number> numberOf(std::string_view text) {
  if (!allDigits(text) || text.size() > 18) return std::nullopt;
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool isCode(std::string_view code) {
  return !code.empty() && code.size() <= 6 && std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

// The words of a line split at single blanks.
std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  while (!line.empty() && words.size() < 8) {
    const std::size_t blank = line.find(' ');
    words.push_back(line.substr(0, blank));
    if (blank == std::string_view::npos) break;
    line.remove_prefix(blank + 1);
  }
  return words;
}

// Cuts the next line off `text` (LF-ended; the last may lack it).
std::string_view nextLine(std::string_view& text) {
  const std::size_t newline = text.find('\n');
  const std::string_view line = text.substr(0, newline);
  text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
  return line;
}

bool priceInBounds(std::int64_t price) { return price > 0 && price <= kMaxDayPrice; }

// The header's value of `key` on `line`; none when the line holds another key.
std::optional<std::string_view> headerValue(std::string_view line, std::string_view key) {
  if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ' ') {
    return std::nullopt;
  }
  return line.substr(key.size() + 1);
}

bool readLimits(std::string_view value, DayRecord& record) {
  const auto words = wordsOf(value);
  if (words.size() != 2) return false;
  record.limitUp = hundredthsOf(words[0]);
  record.limitDown = hundredthsOf(words[1]);
  return record.limitUp && record.limitDown && priceInBounds(*record.limitUp) &&
         priceInBounds(*record.limitDown) && *record.limitDown <= record.reference &&
         record.reference <= *record.limitUp;
}

// The header's lines; the rest of `text` is then the points.
std::optional<DayRecord> readHeader(std::string_view& text) {
  if (nextLine(text) != kDayRecordFirstLine) return std::nullopt;
  DayRecord record;
  const auto code = headerValue(nextLine(text), "code");
  const auto date = headerValue(nextLine(text), "date");
  const auto reference = headerValue(nextLine(text), "reference");
  if (!code || !isCode(*code) || !date || date->size() != 8 || !allDigits(*date) || !reference) {
    return std::nullopt;
  }
  record.code = *code;
  record.date = *date;
  record.reference = hundredthsOf(*reference).value_or(0);
  if (!priceInBounds(record.reference)) return std::nullopt;
  std::string_view rest = text;
  if (const auto limits = headerValue(nextLine(rest), "limits")) {
    if (!readLimits(*limits, record)) return std::nullopt;
    text = rest;
  }
  return record;
}

std::optional<DayPoint> pointOf(std::string_view line) {
  if (line.size() > kMaxDayLineBytes) return std::nullopt;
  const auto words = wordsOf(line);
  if (words.size() != 3 && !(words.size() == 4 && words[3] == kTrialWord)) return std::nullopt;
  const auto second = clockSecond(words[0]);
  const auto price = hundredthsOf(words[1]);
  const auto volume = numberOf<std::int64_t>(words[2]);
  if (!second || !price || !volume) return std::nullopt;
  return dayPoint(*second, *price, *volume, words.size() == 4);
}

}  // namespace

std::optional<DayPoint> dayPoint(int second, std::int64_t price, std::int64_t volume, bool trial) {
  if (second < kDayFirstSecond || second > kDayLastSecond || !priceInBounds(price) || volume < 0 ||
      volume > kMaxDayVolume) {
    return std::nullopt;
  }
  DayPoint point;
  point.sinceFirst = static_cast<std::uint16_t>(second - kDayFirstSecond);
  point.trial = trial;
  point.price = static_cast<std::int32_t>(price);
  point.volume = static_cast<std::uint32_t>(volume);
  return point;
}

bool pointFits(const DayRecord& record, const DayPoint& point) {
  if (record.points.size() >= kMaxDayPoints) return false;
  if (record.limitUp && record.limitDown) {
    if (point.price > *record.limitUp || point.price < *record.limitDown) return false;
  } else if (std::int64_t{point.price} * 10 < record.reference ||
             point.price > record.reference * 10) {
    return false;
  }
  if (record.points.empty()) return true;
  const DayPoint& last = record.points.back();
  return point.sinceFirst >= last.sinceFirst && point.volume >= last.volume;
}

std::string writeDayRecord(const DayRecord& record) {
  std::string text;
  text.reserve(96 + record.points.size() * 24);
  text += kDayRecordFirstLine;
  text += "\ncode " + record.code + "\ndate " + record.date + "\nreference " +
          hundredthsText(record.reference) + "\n";
  if (record.limitUp && record.limitDown) {
    text += "limits " + hundredthsText(*record.limitUp) + " " + hundredthsText(*record.limitDown) +
            "\n";
  }
  for (const DayPoint& point : record.points) {
    text += clockText(point.second());
    text += ' ';
    text += hundredthsText(point.price);
    text += ' ';
    text += std::to_string(point.volume);
    if (point.trial) {
      text += ' ';
      text += kTrialWord;
    }
    text += '\n';
  }
  text += kDayRecordEnd;
  text += '\n';
  return text;
}

DayRecordRead readDayRecord(std::string_view text) {
  DayRecordRead read;
  if (text.size() > kMaxDayRecordBytes) return read;
  read.record = readHeader(text);
  if (!read.record) return read;
  while (!text.empty()) {
    const std::string_view line = nextLine(text);
    if (line == kDayRecordEnd) {
      read.complete = true;
      break;
    }
    const std::optional<DayPoint> point = pointOf(line);
    if (point && pointFits(*read.record, *point)) {
      read.record->points.push_back(*point);
    } else {
      ++read.refused;
    }
  }
  return read;
}

std::string clockText(int second) {
  const auto two = [](int value) {
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
  };
  return two(second / 3600 % 24) + ":" + two(second / 60 % 60) + ":" + two(second % 60);
}

std::optional<int> clockSecond(std::string_view text) {
  const auto time = parseClockTime(text, ClockSeconds::Required);
  if (!time) return std::nullopt;
  return time->hour * 3600 + time->minute * 60 + time->second;
}

std::string hundredthsText(std::int64_t value) {
  // Prices are positive; a negative one is written as its size with a sign.
  const std::int64_t size = value < 0 ? -value : value;
  const std::int64_t cents = size % 100;
  return (value < 0 ? "-" : "") + std::to_string(size / 100) + (cents < 10 ? ".0" : ".") +
         std::to_string(cents);
}

std::optional<std::int64_t> hundredthsOf(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  if (whole.size() > 9 || fraction.size() > 2 ||
      (point != std::string_view::npos && fraction.empty())) {
    return std::nullopt;
  }
  const auto units = numberOf<std::int64_t>(whole);
  if (!units) return std::nullopt;
  std::int64_t hundredths = *units * 100;
  if (!fraction.empty()) {
    const auto part = numberOf<std::int64_t>(fraction);
    if (!part) return std::nullopt;
    hundredths += fraction.size() == 1 ? *part * 10 : *part;
  }
  return hundredths;
}

}  // namespace twticker
