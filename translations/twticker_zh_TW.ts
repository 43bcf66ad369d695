<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="en">
<context>
    <name>FetchFailures</name>
    <message>
        <source>quote-relay is not running; turn it on with: %1</source>
        <translation>quote-relay 沒有執行；以此指令開啟：%1</translation>
    </message>
</context>
<context>
    <name>HoldingsBook</name>
    <message>
        <source>unrealised %1 (%2 %)</source>
        <translation>未實現 %1 (%2 %)</translation>
    </message>
    <message>
        <source>held %1 lots</source>
        <translation>持有 %1 張</translation>
    </message>
    <message>
        <source>held %1 shares</source>
        <translation>持有 %1 股</translation>
    </message>
    <message>
        <source>cost %1</source>
        <translation>成本 %1</translation>
    </message>
    <message>
        <source>value %1</source>
        <translation>市值 %1</translation>
    </message>
    <message>
        <source>today %1</source>
        <translation>今日 %1</translation>
    </message>
    <message>
        <source>holdings: no price yet</source>
        <translation>持股：尚無報價</translation>
    </message>
    <message>
        <source>holdings: today %1 (%2 %), %3</source>
        <translation>持股：今日 %1 (%2 %)，%3</translation>
    </message>
    <message>
        <source>(%1 of %2 priced)</source>
        <translation>（%2 檔中 %1 檔有報價）</translation>
    </message>
    <message>
        <source>includes delayed quotes</source>
        <translation>含延遲報價</translation>
    </message>
    <message>
        <source>Holdings</source>
        <translation>持股</translation>
    </message>
    <message>
        <source>today %1 (%2 %) reached DayGain %3 %</source>
        <translation>今日 %1 (%2 %)，達到 DayGain %3 %</translation>
    </message>
</context>
<context>
    <name>PriceAlerts</name>
    <message>
        <source>%1 at or below %2</source>
        <translation>%1 跌到 %2 以下</translation>
    </message>
    <message>
        <source>%1 at or above %2</source>
        <translation>%1 漲到 %2 以上</translation>
    </message>
    <message>
        <source>%1 up %2 % today</source>
        <translation>%1 今日上漲 %2 %</translation>
    </message>
    <message>
        <source>%1 down %2 % today</source>
        <translation>%1 今日下跌 %2 %</translation>
    </message>
    <message>
        <source>%1 at limit up</source>
        <translation>%1 漲停</translation>
    </message>
    <message>
        <source>%1 at limit down</source>
        <translation>%1 跌停</translation>
    </message>
    <message>
        <source>%1 off its limit</source>
        <translation>%1 打開漲跌停</translation>
    </message>
    <message>
        <source>%1 halted</source>
        <translation>%1 暫停交易</translation>
    </message>
    <message>
        <source>%1 trading again</source>
        <translation>%1 恢復交易</translation>
    </message>
</context>
<context>
    <name>QuoteWords</name>
    <message>
        <source>limit up</source>
        <translation>漲停</translation>
    </message>
    <message>
        <source>limit down</source>
        <translation>跌停</translation>
    </message>
    <message>
        <source>trial</source>
        <translation>試撮</translation>
    </message>
    <message>
        <source>halted</source>
        <translation>暫停</translation>
    </message>
    <message>
        <source>opening delayed</source>
        <translation>延後開盤</translation>
    </message>
    <message>
        <source>closing delayed</source>
        <translation>延後收盤</translation>
    </message>
    <message>
        <source>delayed</source>
        <translation>延遲</translation>
    </message>
    <message>
        <source>trading</source>
        <translation>交易中</translation>
    </message>
    <message>
        <source>closed</source>
        <translation>收盤</translation>
    </message>
    <message>
        <source>holiday</source>
        <translation>休市</translation>
    </message>
    <message>
        <source>volume</source>
        <translation>量</translation>
    </message>
    <message>
        <source>lots</source>
        <translation>張</translation>
    </message>
    <message>
        <source>bid</source>
        <translation>買</translation>
    </message>
    <message>
        <source>ask</source>
        <translation>賣</translation>
    </message>
    <message>
        <source>open</source>
        <translation>開</translation>
    </message>
    <message>
        <source>high</source>
        <translation>高</translation>
    </message>
    <message>
        <source>low</source>
        <translation>低</translation>
    </message>
    <message>
        <source>resumes</source>
        <translation>恢復</translation>
    </message>
    <message numerus="yes">
        <source>%n second(s) ago</source>
        <translation>
            <numerusform>%n 秒前</numerusform>
        </translation>
    </message>
    <message>
        <source>postponed</source>
        <translation>延後</translation>
    </message>
    <message>
        <source>before the open</source>
        <translation>盤前</translation>
    </message>
</context>
<context>
    <name>SettingsForm</name>
    <message>
        <source>a code is 1 to 6 letters or digits</source>
        <translation>代號是 1 到 6 個英文字母或數字</translation>
    </message>
    <message>
        <source>a host is a name or address, maybe with :PORT (1-65535), without blanks or /</source>
        <translation>主機是名稱或位址，可加 :埠號 (1-65535)，不含空白或 /</translation>
    </message>
    <message>
        <source>the move is a percentage above 0 and below 1000</source>
        <translation>漲跌幅是大於 0、小於 1000 的百分比</translation>
    </message>
    <message>
        <source>the alert needs a code</source>
        <translation>提醒要有代號</translation>
    </message>
    <message>
        <source>the low is no price (up to 7 digits, a point and 4 decimals)</source>
        <translation>下限不是價格（最多 7 位數字、小數點和 4 位小數）</translation>
    </message>
    <message>
        <source>the high is no price (up to 7 digits, a point and 4 decimals)</source>
        <translation>上限不是價格（最多 7 位數字、小數點和 4 位小數）</translation>
    </message>
    <message>
        <source>give a low, a high or both</source>
        <translation>請填下限、上限或兩者</translation>
    </message>
    <message>
        <source>the low must be below the high</source>
        <translation>下限必須低於上限</translation>
    </message>
    <message>
        <source>listed twice</source>
        <translation>重複列出</translation>
    </message>
    <message>
        <source>at most 20 codes</source>
        <translation>最多 20 個代號</translation>
    </message>
    <message>
        <source>Code %1</source>
        <translation>代號 %1</translation>
    </message>
    <message>
        <source>Alert %1</source>
        <translation>提醒 %1</translation>
    </message>
    <message>
        <source>Alerts</source>
        <translation>提醒</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>主機</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>漲跌幅</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>(empty: no stock on this line)</source>
        <translation>（空白：此行不顯示股票）</translation>
    </message>
</context>
<context>
    <name>twticker</name>
    <message>
        <source>Day chart of %1: no trade yet today.</source>
        <translation>%1 分時走勢：今日尚無成交。</translation>
    </message>
    <message>
        <source>up %1 since the open</source>
        <translation>較開盤上漲 %1</translation>
    </message>
    <message>
        <source>down %1 since the open</source>
        <translation>較開盤下跌 %1</translation>
    </message>
    <message>
        <source>unchanged since the open</source>
        <translation>與開盤持平</translation>
    </message>
    <message>
        <source>Day chart of %1: open %2 at %3, high %4 at %5, low %6 at %7, last %8 at %9, %10.</source>
        <translation>%1 分時走勢：開盤 %2（%3），最高 %4（%5），最低 %6（%7），最新 %8（%9），%10。</translation>
    </message>
</context>
<context>
    <name>twticker::QuoteLine</name>
    <message>
        <source>the quote service is out of reach</source>
        <translation>連不上報價服務</translation>
    </message>
    <message numerus="yes">
        <source>the quote service seems to block the relay; asking again in %n minute(s)</source>
        <translation>
            <numerusform>報價服務似乎擋下了轉送程式；%n 分鐘後再問</numerusform>
        </translation>
    </message>
    <message>
        <source>the quote service seems to block the relay</source>
        <translation>報價服務似乎擋下了轉送程式</translation>
    </message>
    <message>
        <source>the quote service&apos;s answers are refused</source>
        <translation>報價服務的回應無法採用</translation>
    </message>
    <message>
        <source>last good quote at %1</source>
        <translation>最後一筆正常報價於 %1</translation>
    </message>
    <message>
        <source>; </source>
        <extracomment>Between two reasons of one line.</extracomment>
        <translation>；</translation>
    </message>
    <message>
        <source>bid price</source>
        <translation>買價</translation>
    </message>
    <message>
        <source>reference price</source>
        <translation>參考價</translation>
    </message>
    <message>
        <source>Bid</source>
        <extracomment>The best five: one row of bids, one of asks.</extracomment>
        <translation>買</translation>
    </message>
    <message>
        <source>Ask</source>
        <translation>賣</translation>
    </message>
    <message>
        <source>market</source>
        <translation>市價</translation>
    </message>
</context>
<context>
    <name>twticker::DayChartHover</name>
    <message>
        <source>the index</source>
        <translation>大盤指數</translation>
    </message>
</context>
<context>
    <name>twticker::DayChartPopup</name>
    <message>
        <source>Day chart</source>
        <translation>分時走勢</translation>
    </message>
</context>
<context>
    <name>twticker::DayChartView</name>
    <message>
        <source>Day chart</source>
        <translation>分時走勢</translation>
    </message>
    <message>
        <source>No day chart of %1 from this quote site.</source>
        <translation>這個報價網站沒有 %1 的分時走勢。</translation>
    </message>
</context>
<context>
    <name>twticker::HoldingsTable</name>
    <message>
        <source>Code</source>
        <translation>代號</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名稱</translation>
    </message>
    <message>
        <source>Shares</source>
        <translation>股數</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>單位</translation>
    </message>
    <message>
        <source>Cost</source>
        <translation>成本</translation>
    </message>
    <message>
        <source>Add holding</source>
        <translation>新增持股</translation>
    </message>
    <message>
        <source>Remove holding</source>
        <translation>移除持股</translation>
    </message>
</context>
<context>
    <name>twticker::SettingsKeeper</name>
    <message>
        <source>Settings…</source>
        <translation>設定…</translation>
    </message>
</context>
<context>
    <name>twticker::SettingsWindow</name>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Code %1</source>
        <translation>代號 %1</translation>
    </message>
    <message>
        <source>Name %1</source>
        <translation>名稱 %1</translation>
    </message>
    <message>
        <source>Code &amp;%1</source>
        <translation>代號 &amp;%1</translation>
    </message>
    <message>
        <source>Quote host</source>
        <translation>報價主機</translation>
    </message>
    <message>
        <source>Quote &amp;host</source>
        <translation>報價主機(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Red up, green down</source>
        <translation>紅漲綠跌(&amp;R)</translation>
    </message>
    <message>
        <source>Red up, green down</source>
        <translation>紅漲綠跌</translation>
    </message>
    <message>
        <source>Price alerts</source>
        <translation>價格提醒</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>代號</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>下限</translation>
    </message>
    <message>
        <source>High</source>
        <translation>上限</translation>
    </message>
    <message>
        <source>&amp;Alerts</source>
        <translation>提醒(&amp;A)</translation>
    </message>
    <message>
        <source>Add alert</source>
        <translation>新增提醒</translation>
    </message>
    <message>
        <source>Remove alert</source>
        <translation>移除提醒</translation>
    </message>
    <message>
        <source>Move, percent</source>
        <translation>漲跌幅，百分比</translation>
    </message>
    <message>
        <source>&amp;Move %</source>
        <translation>漲跌幅 %(&amp;M)</translation>
    </message>
    <message>
        <source>漲停 / 跌停 alerts (Limit)</source>
        <translation>漲停 / 跌停提醒 (Limit)</translation>
    </message>
    <message>
        <source>暫停 alerts (Halt)</source>
        <translation>暫停提醒 (Halt)</translation>
    </message>
    <message>
        <source>&amp;Start at login</source>
        <translation>登入時啟動(&amp;S)</translation>
    </message>
    <message>
        <source>Save problem</source>
        <translation>儲存問題</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>An alert</source>
        <translation>一筆提醒</translation>
    </message>
    <message>
        <source>Not saved: %1</source>
        <translation>未儲存：%1</translation>
    </message>
    <message>
        <source>(no quote host to ask)</source>
        <translation>（沒有可查詢的報價主機）</translation>
    </message>
    <message>
        <source>offline: %1</source>
        <translation>離線：%1</translation>
    </message>
    <message>
        <source>(no answer)</source>
        <translation>（沒有回應）</translation>
    </message>
    <message>
        <source>Show an &amp;error box for each failed fetch</source>
        <translation>每次讀取失敗都顯示錯誤視窗(&amp;E)</translation>
    </message>
    <message>
        <source>Show an error box for each failed fetch</source>
        <translation>每次讀取失敗都顯示錯誤視窗</translation>
    </message>
    <message>
        <source>Off: a failed fetch is shown on its line and in its tooltip</source>
        <translation>關閉時，讀取失敗顯示在該行及其提示中</translation>
    </message>
    <message>
        <source>[All] 1 to 5: the code of a line&apos;s stock; empty polls nothing</source>
        <translation>[All] 1 至 5：該行股票的代號；空白則不查詢</translation>
    </message>
    <message>
        <source>[Server] Host: the quote server, a name or address with :PORT</source>
        <translation>[Server] Host：報價伺服器，名稱或位址，可加 :PORT</translation>
    </message>
    <message>
        <source>[Display] Colors: rising lines red, falling ones green</source>
        <translation>[Display] Colors：上漲的行顯示紅色，下跌的行顯示綠色</translation>
    </message>
    <message>
        <source>[Alerts] CODE=LOW,HIGH: a notice at or below LOW, at or above HIGH</source>
        <translation>[Alerts] 代號=下限,上限：價格達到或低於下限、達到或高於上限時提醒</translation>
    </message>
    <message>
        <source>[Alerts] Move: a notice when a line moves this many percent</source>
        <translation>[Alerts] Move：某行漲跌達此百分比時提醒</translation>
    </message>
    <message>
        <source>[Alerts] Limit: a notice when a line reaches or leaves its limit</source>
        <translation>[Alerts] Limit：某行觸及或離開漲跌停時提醒</translation>
    </message>
    <message>
        <source>[Alerts] Halt: a notice when a line is halted or trades again</source>
        <translation>[Alerts] Halt：某行暫停交易或恢復交易時提醒</translation>
    </message>
    <message>
        <source>H&amp;oldings</source>
        <translation>持股(&amp;O)</translation>
    </message>
    <message>
        <source>Holdings</source>
        <translation>持股</translation>
    </message>
    <message>
        <source>[Holdings] CODE=SHARES@COST: the shares held (in 張 or 股) and the price paid; several rows of a code are its lots</source>
        <translation>[Holdings] 代號=股數@成本：持有的股數（張或股）與買進價；同一代號的多列是各筆買進</translation>
    </message>
    <message>
        <source>Fee %</source>
        <translation>手續費 %</translation>
    </message>
    <message>
        <source>[Holdings] FeePercent: the broker&apos;s fee, per cent of a trade</source>
        <translation>[Holdings] FeePercent：券商手續費，成交金額的百分比</translation>
    </message>
    <message>
        <source>Fee discount</source>
        <translation>手續費折扣</translation>
    </message>
    <message>
        <source>[Holdings] FeeDiscount: the fee&apos;s factor, 0.6 for 6折</source>
        <translation>[Holdings] FeeDiscount：手續費折數，6折為 0.6</translation>
    </message>
    <message>
        <source>Least fee NT$</source>
        <translation>最低手續費（元）</translation>
    </message>
    <message>
        <source>[Holdings] MinFee: the least fee of a trade, in whole NT$</source>
        <translation>[Holdings] MinFee：每筆交易最低手續費，以元計</translation>
    </message>
    <message>
        <source>Tax %</source>
        <translation>證交稅 %</translation>
    </message>
    <message>
        <source>[Holdings] TaxPercent: the transaction tax on a sale of a stock</source>
        <translation>[Holdings] TaxPercent：賣出股票的證券交易稅</translation>
    </message>
    <message>
        <source>ETF tax %</source>
        <translation>ETF 證交稅 %</translation>
    </message>
    <message>
        <source>[Holdings] EtfTaxPercent: the tax on a sale of an ETF (00...)</source>
        <translation>[Holdings] EtfTaxPercent：賣出 ETF（00 開頭）的證券交易稅</translation>
    </message>
</context>
<context>
    <name>twticker::TickerWindow</name>
    <message>
        <source>Stock code</source>
        <translation>股票代號</translation>
    </message>
</context>
<context>
    <name>twticker::TrayIcon</name>
    <message>
        <source>Show</source>
        <translation>顯示</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>設定…</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>結束</translation>
    </message>
    <message>
        <source>Tray menu</source>
        <translation>系統匣選單</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>登入時啟動</translation>
    </message>
</context>
</TS>
