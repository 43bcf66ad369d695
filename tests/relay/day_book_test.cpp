// The relay's record of the day: how it grows from good answers, its bounds, the index's minute
// series, and the cache file that carries it over a restart.
#include "relay/day_book.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "relay/day_cache.h"
#include "relay/index_series.h"
#include "support/temp_folder.h"

namespace twticker::relay {
namespace {

using namespace std::chrono_literals;

const Clock::time_point t0 = Clock::time_point() + 1000h;

MisQuote stockAt(const std::string& code, const std::string& time, Cents trade,
                 std::int64_t volume) {
  MisQuote q;
  q.exchange = "tse";
  q.code = code;
  q.nameUtf8 = "測試";
  q.lastTrade = trade;
  q.previousClose = 54500;
  q.limitUp = 59900;
  q.limitDown = 49100;
  q.figures.volume = volume;
  q.timeOfDay = time.substr(0, 5);
  q.stateFields.time = time;
  return q;
}

MisAnswer answerOf(std::vector<MisQuote> quotes, Cents index = 2300000,
                   const std::string& indexTime = "09:00:05") {
  MisAnswer answer;
  answer.indexPresent = true;
  answer.quotes = std::move(quotes);
  MisQuote i;
  i.exchange = "tse";
  i.code = std::string(kIndexCode);
  i.nameUtf8 = "發行量加權股價指數";
  i.lastTrade = index;
  i.previousClose = 2290000;
  i.stateFields.time = indexTime;
  answer.quotes.push_back(i);
  return answer;
}

class Day : public testing::Test {
 protected:
  void SetUp() override { m_day.startDay("20270104"); }
  // A good answer to the next query, recorded.
  void answer(const MisAnswer& answer) {
    const BookQuery query = m_book.nextQuery(t0);
    m_book.apply(answer, query.codes, t0);
    m_day.record(m_book, query.codes, answer);
  }
  DayRecord recordOf(const std::string& code) {
    const auto text = m_day.recordText(code);
    if (!text) return {};
    return readDayRecord(*text).record.value_or(DayRecord{});
  }

  QuoteBook m_book{10min};
  DayBook m_day;
};

TEST_F(Day, APointForEachAnswerWhoseTradeOrVolumeChanged) {
  m_book.request("2330", t0);
  answer(answerOf({stockAt("2330", "09:00:05", 54600, 100)}));
  answer(answerOf({stockAt("2330", "09:00:05", 54600, 100)}));  // the same trade again
  answer(answerOf({stockAt("2330", "09:00:10", 54600, 130)}));  // more volume at one price
  answer(answerOf({stockAt("2330", "09:00:15", 54700, 150)}));
  const DayRecord day = recordOf("2330");
  ASSERT_EQ(day.points.size(), 3u);
  EXPECT_EQ(day.points[1].second(), 9 * 3600 + 10);
  EXPECT_EQ(day.points[1].volume, 130u);
  EXPECT_EQ(day.points[2].price, 54700);
  EXPECT_EQ(day.reference, 54500);
  EXPECT_EQ(day.limitUp, 59900);
  EXPECT_EQ(day.date, "20270104");
}

TEST_F(Day, ATrialMatchIsMarkedAndAStockWithoutTradeHasNoPoint) {
  m_book.request("2330", t0);
  m_book.request("2317", t0);
  MisQuote trial = stockAt("2330", "08:45:00", 54500, 0);
  trial.lastTrade.reset();
  trial.stateFields.trial = true;
  trial.stateFields.trialPrice = 54800;
  MisQuote quiet = stockAt("2317", "08:45:00", 10000, 0);
  quiet.lastTrade.reset();
  quiet.previousClose = 10000;
  quiet.limitUp = 11000;
  quiet.limitDown = 9000;
  answer(answerOf({trial, quiet}));
  const DayRecord day = recordOf("2330");
  ASSERT_EQ(day.points.size(), 1u);
  EXPECT_TRUE(day.points[0].trial);
  EXPECT_EQ(day.points[0].price, 54800);
  EXPECT_TRUE(recordOf("2317").points.empty()) << "its record has a header and no point";
}

TEST_F(Day, TheIndexGrowsFromTheAnswersAfterItsMinuteSeries) {
  answer(answerOf({}, 2300000, "09:05:05"));
  answer(answerOf({}, 2301000, "09:05:10"));
  IndexSeries series = parseIndexSeries(
      R"({"ohlcArray":[{"t":"0900","c":"22950.00","s":"10"},{"t":"0901","c":"22960.5","s":"4"},)"
      R"({"t":"0906","c":"23020.00","s":"4"},{"t":"9999","c":"1"}],"rtcode":"0000"})");
  ASSERT_EQ(series.error, "");
  EXPECT_EQ(series.refused, 1u);
  m_day.addIndexSeries(series.points);
  const DayRecord index = recordOf(std::string(kIndexRecordCode));
  ASSERT_EQ(index.points.size(), 4u) << "the minutes after the relay's own first point are its";
  EXPECT_EQ(index.points[0].price, 2295000);
  EXPECT_EQ(index.points[1].price, 2296050);
  EXPECT_EQ(index.points[2].second(), 9 * 3600 + 5 * 60 + 5);
  EXPECT_FALSE(index.limitUp);
}

TEST(IndexSeries, BadAnswersGiveNoSeries) {
  const std::string tooMany = [] {
    std::string text = R"({"ohlcArray":[)";
    for (std::size_t i = 0; i <= kMaxIndexSeriesPoints; ++i) text += R"({"t":"0900","c":"1"},)";
    return text + R"({}]})";
  }();
  for (const std::string& body :
       {std::string("<html>busy</html>"), std::string(R"({"ohlcArray":[)"), tooMany,
        std::string(kMaxIndexSeriesBytes + 1, ' ')}) {
    const IndexSeries series = parseIndexSeries(body);
    EXPECT_FALSE(series.error.empty()) << body.substr(0, 40);
    EXPECT_TRUE(series.points.empty());
  }
  EXPECT_EQ(parseIndexSeries(R"({"rtcode":"0000"})").error, "") << "no minutes yet";
  // Blank lines before the JSON, as the service sends them.
  EXPECT_EQ(parseIndexSeries("\n\n\n"
                             R"({"ohlcArray":[{"t":"09:01:00","c":"17000"}]})")
                .points.size(),
            1u);
}

TEST_F(Day, TheNextDayStartsEmpty) {
  m_book.request("2330", t0);
  answer(answerOf({stockAt("2330", "09:00:05", 54600, 100)}));
  ASSERT_TRUE(m_day.recordText("2330"));
  m_day.startDay("20270105");
  EXPECT_FALSE(m_day.recordText("2330"));
  EXPECT_FALSE(m_day.recordText(std::string(kIndexRecordCode)));
  EXPECT_EQ(m_day.pointCount(), 0u);
}

TEST_F(Day, BoundedPerCodeAndByTheWatchedCodes) {
  // A flood of one-off codes pushes out its own; the record holds only codes still watched.
  for (int i = 0; i < 400; ++i) {
    const std::string code = std::to_string(1000 + i);
    m_book.request(code, t0);
    answer(answerOf({stockAt(code, "09:00:05", 54600, 100)}));
  }
  EXPECT_LE(m_day.codeCount(), kMaxWatchedCodes);
  // Asked for twice, so that every query carries it ahead of the one-off codes.
  m_book.request("2330", t0);
  m_book.request("2330", t0);
  for (int i = 0; i < static_cast<int>(kMaxDayPoints) + 500; ++i) {
    answer(answerOf({stockAt("2330", clockText(kDayFirstSecond + i), 54600, i)}));
  }
  EXPECT_EQ(recordOf("2330").points.size(), kMaxDayPoints);
}

class DayCacheFile : public Day {
 protected:
  std::string fileText() {
    std::ifstream in(m_dir + "/" + std::string(kDayCacheFile), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void writeFile(const std::string& text) {
    std::ofstream(m_dir + "/" + std::string(kDayCacheFile), std::ios::binary) << text;
  }
  const test::TempFolder m_folder;
  const std::string m_dir = m_folder.path().string();
  std::vector<std::string> m_log;
  DayCache m_cache{"", nullptr};
};

TEST_F(DayCacheFile, WrittenAtMostOnceAMinuteAndReadBackAfterARestart) {
  DayCache cache(m_dir, [this](std::string_view line) { m_log.emplace_back(line); });
  m_book.request("2330", t0);
  answer(answerOf({stockAt("2330", "09:00:05", 54600, 100)}));
  cache.save(m_day, t0);
  const std::string first = fileText();
  EXPECT_NE(first.find("09:00:05 546.00 100"), std::string::npos);
  answer(answerOf({stockAt("2330", "09:00:10", 54700, 120)}));
  cache.save(m_day, t0 + 59s);
  EXPECT_EQ(fileText(), first) << "within the minute nothing is written";
  cache.save(m_day, t0 + 60s);
  EXPECT_NE(fileText().find("09:00:10 547.00 120"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(m_dir + "/" + std::string(kDayCacheFile) + ".new"));

  DayBook restarted;
  restarted.startDay("20270104");
  cache.load(restarted);
  EXPECT_EQ(restarted.recordText("2330"), m_day.recordText("2330"));
  EXPECT_EQ(restarted.recordText(std::string(kIndexRecordCode)),
            m_day.recordText(std::string(kIndexRecordCode)));
}

TEST_F(DayCacheFile, AFileThatIsNotAWholeRecordOfTheDayIsIgnoredAndSaidOnce) {
  m_book.request("2330", t0);
  answer(answerOf({stockAt("2330", "09:00:05", 54600, 100)}));
  const std::string good = m_day.cacheText();
  const std::size_t point = good.find("09:00:05 546.00 100");
  struct Case {
    const char* why;
    std::string text;
  };
  std::string tampered = good;
  tampered[point + 9] = '9';  // 946.00: past the day's upper limit
  const Case cases[] = {
      {"too large", good + std::string(kMaxDayCacheBytes, 'x')},
      {"not a day record of ours", "[Display]\nColors=1\n"},
      {"of another day",
       [&] {
         std::string other = good;
         other.replace(other.find("date 20270104"), 13, "date 20270103");
         return other;
       }()},
      {"corrupt", tampered},
      {"cut short", good.substr(0, point)},
      {"corrupt", good + good.substr(good.find("twticker-day"))},  // a code twice
  };
  for (const Case& c : cases) {
    writeFile(c.text);
    m_log.clear();
    DayCache cache(m_dir, [this](std::string_view line) { m_log.emplace_back(line); });
    DayBook restarted;
    restarted.startDay("20270104");
    cache.load(restarted);
    cache.load(restarted);
    EXPECT_EQ(restarted.pointCount(), 0u) << c.why;
    ASSERT_EQ(m_log.size(), 1u) << c.why;
    EXPECT_NE(m_log[0].find(c.why), std::string::npos) << m_log[0];
  }
}

}  // namespace
}  // namespace twticker::relay
