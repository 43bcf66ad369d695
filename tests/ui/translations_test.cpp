// The ticker's texts in the user's language: the one catalogue the locale asks for is loaded
// (zh_TW for Taiwan and the other Traditional Chinese locales, English for every other), the
// settings window, the tray menu, the tooltips' words and the notifications follow it, the
// window's fixed texts stay as they are, and every reason the settings form gives has its words.
#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QTemporaryDir>
#include <QTranslator>
#include <string>
#include <utility>
#include <vector>

#include "core/settings_form.h"
#include "platform/quote_words.h"
#include "platform/translations.h"
#include "platform/tray_icon.h"
#include "quotes/holdings_book.h"
#include "quotes/price_alerts.h"
#include "ui/code_field.h"
#include "ui/push_button.h"
#include "ui/quote_line.h"
#include "ui/settings_window.h"
#include "ui/settings_words.h"
#include "window_fixture.h"

namespace twticker::test {
namespace {

#ifdef TWTICKER_TRANSLATIONS_DIR
const QString kCatalogues = QStringLiteral(TWTICKER_TRANSLATIONS_DIR);
#else
const QString kCatalogues;
#endif

class Translations : public WindowTest {
 protected:
  void SetUp() override {
    if (kCatalogues.isEmpty()) GTEST_SKIP() << "built without Qt's LinguistTools";
  }
  void TearDown() override { QCoreApplication::removeTranslator(&m_translator); }

  // Loads and installs the catalogue `locale` asks for; the file's name.
  QString speak(const char* locale) {
    const QString path = loadTranslation(m_translator, QLocale(QString::fromLatin1(locale)),
                                         {QStringLiteral("/nonexistent"), kCatalogues});
    if (!path.isEmpty()) QCoreApplication::installTranslator(&m_translator);
    return QFileInfo(path).fileName();
  }

  std::unique_ptr<TestTicker> ticker() {
    auto made = makeTicker("[All]\n1=2330\n[Server]\nHost=127.0.0.1:9\n");
    stopPollers(*made);
    return made;
  }

 private:
  QTranslator m_translator;
};

TEST_F(Translations, TheLocaleChoosesOneCatalogue) {
  const std::pair<const char*, const char*> cases[] = {
      {"zh_TW", "twticker_zh_TW.qm"}, {"zh_HK", "twticker_zh_TW.qm"},
      {"zh_MO", "twticker_zh_TW.qm"}, {"en_US", "twticker_en.qm"},
      {"C", "twticker_en.qm"},        {"fr_FR", "twticker_en.qm"},
      {"zh_CN", "twticker_en.qm"},  // Simplified Chinese is not ours: English
  };
  for (const auto& [locale, file] : cases) {
    QTranslator translator;
    const QString path =
        loadTranslation(translator, QLocale(QString::fromLatin1(locale)), {kCatalogues});
    EXPECT_EQ(QFileInfo(path).fileName(), QString::fromLatin1(file)) << locale;
    EXPECT_FALSE(translator.isEmpty()) << locale;
  }
}

TEST_F(Translations, WithoutCataloguesNoneIsLoaded) {
  QTemporaryDir empty;
  QTranslator translator;
  EXPECT_TRUE(
      loadTranslation(translator, QLocale(QStringLiteral("zh_TW")), {empty.path()}).isEmpty());
  EXPECT_TRUE(translator.isEmpty());
}

TEST_F(Translations, CataloguesAreLookedForBesideTheTickerThenInItsInstallation) {
  EXPECT_EQ(translationFolders(QStringLiteral("/opt/tw/bin/twticker")),
            (QStringList{QStringLiteral("/opt/tw/bin/translations"),
                         QStringLiteral("/opt/tw/share/twticker/translations")}));
}

TEST_F(Translations, InTaiwanTheTrayAndTheSettingsSpeakChineseAndTheWindowKeepsItsTexts) {
  ASSERT_EQ(speak("zh_TW"), QStringLiteral("twticker_zh_TW.qm"));
  auto made = ticker();
  const QList<QAction*> menu = made->trayIcon()->systemTrayIcon().contextMenu()->actions();
  ASSERT_EQ(menu.size(), 3);
  EXPECT_EQ(menu[0]->text(), QStringLiteral("顯示"));
  EXPECT_EQ(menu[1]->text(), QStringLiteral("設定…"));
  EXPECT_EQ(menu[2]->text(), QStringLiteral("結束"));
  // The window's own texts stay byte for byte.
  EXPECT_EQ(made->window().queryButton()->text(), QStringLiteral("查詢"));
  EXPECT_EQ(made->window().closeButton()->text(), QStringLiteral("Close"));
  EXPECT_EQ(made->window().windowTitle(), QStringLiteral("Test"));
  EXPECT_EQ(made->window().quoteLine(5)->text(), QByteArray("Label5"));
  EXPECT_EQ(made->window().codeField()->accessibleName(), QStringLiteral("股票代號"));

  SettingsForm form;
  form.codes = {"2330", "", "", "", ""};
  SettingsWindow settings(m_guard, form, std::nullopt,
                          [](const SettingsForm&, std::optional<bool>) { return std::nullopt; });
  EXPECT_EQ(settings.windowTitle(), QStringLiteral("設定"));
  EXPECT_EQ(settings.codeField(3)->accessibleName(), QStringLiteral("代號 3"));
  // The labels and tool tips of the settings' table.
  EXPECT_EQ(settings.coloursBox()->text(), QStringLiteral("紅漲綠跌(&R)"));
  EXPECT_EQ(settings.hostField()->toolTip(),
            QStringLiteral("[Server] Host：報價伺服器，名稱或位址，可加 :PORT"));
  EXPECT_EQ(settings.nameLabel(3)->text(), QStringLiteral("（空白：此行不顯示股票）"));
  EXPECT_EQ(settings.okButton()->text(), QStringLiteral("確定"));
  settings.codeField(2)->setText(QStringLiteral("23 0"));
  EXPECT_EQ(settings.nameLabel(2)->text(), QStringLiteral("代號是 1 到 6 個英文字母或數字"));
}

TEST_F(Translations, InTaiwanTheTooltipsAndTheNotificationsSpeakChinese) {
  ASSERT_EQ(speak("zh_TW"), QStringLiteral("twticker_zh_TW.qm"));
  QuoteDetails limitUp;
  limitUp.state = QuoteState::LimitUp;
  limitUp.market = MarketState::Open;
  limitUp.time = "13:30:00";
  limitUp.percent = "+9.96";
  limitUp.volume = "23456";
  limitUp.bid = "595.00";
  EXPECT_EQ(detailsWords(limitUp),
            QString::fromUtf8("(+9.96%) 量 23,456 張 買 595.00 13:30:00 漲停 交易中"));
  QuoteDetails stale;
  stale.state = QuoteState::Stale;
  stale.market = MarketState::Open;
  stale.staleSeconds = 75;
  EXPECT_EQ(detailsWords(stale), QString::fromUtf8("延遲 75 秒前 交易中"));
  EXPECT_EQ(marketText(MarketState::Closed), QString::fromUtf8("收盤"));
  EXPECT_EQ(alertNotice({AlertKind::AtLimitUp, "2330", 0}), QString::fromUtf8("2330 漲停"));
  EXPECT_EQ(alertNotice({AlertKind::DownToday, "2330", 29}),
            QString::fromUtf8("2330 今日下跌 2.9 %"));
}

TEST_F(Translations, InTaiwanTheHoldingsSpeakTheBrokersWords) {
  ASSERT_EQ(speak("zh_TW"), QStringLiteral("twticker_zh_TW.qm"));
  // 2張 at 980, now 1010 (yesterday 1040), 6折: the manual's worked example.
  HoldingValue value{2000, 196167500, 202000000, 201221300, 5053800, -6000000};
  QStringList words;
  for (const ToneWords& part : holdingWords(value)) words << part.words;
  EXPECT_EQ(words.join(QStringLiteral(", ")),
            QString::fromUtf8("持有 2 張, 成本 1,961,675, 市值 2,020,000, 今日 -60,000, "
                              "未實現 +50,538 (+2.58 %)"));
  value.shares = 150;
  EXPECT_EQ(holdingWords(value).at(0).words, QString::fromUtf8("持有 150 股"));
  HoldingsSettings held;
  held.holdings = {{"2330", {{2000, 980 * kDecimalScale}}}};
  HoldingsBook book(held);
  EXPECT_EQ(book.totalsWords(), QString::fromUtf8("持股：尚無報價"));
}

TEST_F(Translations, InTaiwanALinesTooltipIsChineseAfterTheStocksWholeName) {
  ASSERT_EQ(speak("zh_TW"), QStringLiteral("twticker_zh_TW.qm"));
  QuoteLine line(QByteArray(), QRect(0, 0, 153, 13), QuoteLine::Sizing::Fixed, nullptr);
  line.setText(
      "\xA4\xE9\xA4\xEB\xA5\xFA  158.5  \xA1\xB5"
      "2.00");                                                   // 日月光  158.5  △2.00
  line.setFullName("\xA4\xE9\xA4\xEB\xA5\xFA\xA7\xEB\xB1\xB1");  // 日月光投控
  QuoteDetails stale;
  stale.state = QuoteState::Stale;
  stale.market = MarketState::Open;
  stale.staleSeconds = 90;
  stale.reason = std::string(kReasonBlocked);
  stale.waitMinutes = 10;
  stale.since = "13:28:35";
  line.setDetails("3711", stale);
  EXPECT_EQ(
      line.toolTip(),
      QString::fromUtf8("3711 日月光投控 158.5 △2.00 延遲 90 秒前 交易中 "
                        "報價服務似乎擋下了轉送程式；10 分鐘後再問；最後一筆正常報價於 13:28:35"));
  EXPECT_EQ(line.accessibleDescription(), line.toolTip());
}

// A price that is no trade, the best five and the words the relay's states add, in Chinese.
TEST_F(Translations, InTaiwanTheBidPriceAndTheBestFiveSpeakChinese) {
  ASSERT_EQ(speak("zh_TW"), QStringLiteral("twticker_zh_TW.qm"));
  QuoteLine line(QByteArray(), QRect(0, 0, 400, 13), QuoteLine::Sizing::Fixed, nullptr);
  line.setText(
      "\xA5\x78\xBF\x6E\xB9\x71  595.0  \xA1\xB5"
      "15.00");  // 台積電  595.0  △15.00
  QuoteDetails bid;
  bid.market = MarketState::Open;
  bid.source = PriceSource::Bid;
  bid.bids = {{"1010", "23"}};
  bid.asks = {{"0", "5"}, {"1015", "12"}};
  line.setDetails("2330", bid);
  EXPECT_EQ(line.toolTip(), QString::fromUtf8("2330 台積電 595.0 △15.00 買價 交易中\n"
                                              "買 1010×23\n賣 市價×5 1015×12"));
  EXPECT_EQ(stateText(QuoteState::Postponed), QString::fromUtf8("延後"));
  EXPECT_EQ(marketText(MarketState::PreOpen), QString::fromUtf8("盤前"));
}

TEST_F(Translations, ElsewhereEnglishWithItsPlurals) {
  ASSERT_EQ(speak("de_DE"), QStringLiteral("twticker_en.qm"));
  QuoteDetails stale;
  stale.state = QuoteState::Stale;
  stale.staleSeconds = 1;
  EXPECT_EQ(detailsWords(stale), QStringLiteral("delayed 1 second ago"));
  stale.staleSeconds = 75;
  EXPECT_EQ(detailsWords(stale), QStringLiteral("delayed 75 seconds ago"));
  auto made = ticker();
  EXPECT_EQ(made->trayIcon()->settingsAction().text(), QStringLiteral("Settings…"));
  EXPECT_EQ(alertNotice({AlertKind::AtLimitUp, "2330", 0}), QStringLiteral("2330 at limit up"));
}

TEST_F(Translations, EveryReasonOfTheSettingsFormHasItsChineseWords) {
  ASSERT_EQ(speak("zh_TW"), QStringLiteral("twticker_zh_TW.qm"));
  std::vector<std::optional<std::string>> reasons{
      codeProblem("1234567"),
      hostProblem("a b"),
      moveProblem("0"),
      bandProblem({"", "1", ""}),
      bandProblem({"2330", "x", ""}),
      bandProblem({"2330", "", "x"}),
      bandProblem({"2330", "", ""}),
      bandProblem({"2330", "5", "4"}),
  };
  for (const std::optional<std::string>& reason : reasons) {
    ASSERT_TRUE(reason.has_value());
    EXPECT_NE(problemWords(*reason), QString::fromStdString(*reason)) << *reason;
  }
  SettingsForm twice;
  twice.bands = {{"2330", "1", ""}, {"2330", "2", ""}};
  EXPECT_EQ(formProblemWords(formProblem(twice).value()), QStringLiteral("提醒 2330：重複列出"));
  SettingsForm many;
  for (int i = 0; i < 21; ++i) many.bands.push_back({std::to_string(1000 + i), "1", ""});
  EXPECT_EQ(formProblemWords(formProblem(many).value()), QStringLiteral("提醒：最多 20 個代號"));
  SettingsForm badCode;
  badCode.codes[2] = "1234567";
  EXPECT_EQ(formProblemWords(formProblem(badCode).value()),
            QStringLiteral("代號 3：代號是 1 到 6 個英文字母或數字"));
}

}  // namespace
}  // namespace twticker::test
