// The market the simulator knows: listed codes, short names and plausible reference prices.
#include "quote-sim/listings.h"

#include <array>

namespace twticker::sim {
namespace {

constexpr std::array kListings{
    Listing{"2330", "台積電", 104000},
    Listing{"2317", "鴻海", 20550},
    Listing{"2454", "聯發科", 127500},
    Listing{"2303", "聯電", 5230},
    Listing{"2412", "中華電", 12250},
    Listing{"2882", "國泰金", 6340},
    Listing{"0050", "元大台灣50", 18735, Kind::Etf},
    Listing{"0056", "元大高股息", 3762, Kind::Etf},
    Listing{"00878", "國泰永續高股息", 2241, Kind::Etf},
    Listing{"2002", "中鋼", 2380},
    Listing{"2881", "富邦金", 8620},
    Listing{"1301", "台塑", 4515},
    Listing{"1303", "南亞", 4025},
    Listing{"1326", "台化", 4170},
    Listing{"6505", "台塑化", 5520},
    Listing{"2308", "台達電", 38550},
    Listing{"3008", "大立光", 255000},
    Listing{"2891", "中信金", 3560},
    Listing{"2886", "兆豐金", 4085},
    Listing{"2884", "玉山金", 2645},
    Listing{"2892", "第一金", 2730},
    Listing{"2880", "華南金", 2555},
    Listing{"2885", "元大金", 3140},
    Listing{"5880", "合庫金", 2690},
    Listing{"2888", "新光金", 985},
    Listing{"2834", "臺企銀", 1345},
    Listing{"2801", "彰銀", 1820},
    Listing{"1216", "統一", 7890},
    Listing{"2912", "統一超", 26800},
    Listing{"1101", "台泥", 3385},
    Listing{"1402", "遠東新", 3210},
    Listing{"2207", "和泰車", 65200},
    Listing{"2105", "正新", 4480},
    Listing{"9904", "寶成", 3455},
    Listing{"2603", "長榮", 18850},
    Listing{"2609", "陽明", 6840},
    Listing{"2615", "萬海", 7820},
    Listing{"2618", "長榮航", 3530},
    Listing{"2610", "華航", 2275},
    Listing{"2357", "華碩", 54500},
    Listing{"2382", "廣達", 28550},
    Listing{"3231", "緯創", 10600},
    Listing{"4938", "和碩", 9650},
    Listing{"6669", "緯穎", 218000},
    Listing{"2301", "光寶科", 9840},
    Listing{"2327", "國巨", 58500},
    Listing{"2379", "瑞昱", 51000},
    Listing{"3034", "聯詠", 47850},
    Listing{"2345", "智邦", 46800},
    Listing{"2395", "研華", 35200},
    Listing{"3711", "日月光投控", 15850},
    Listing{"2408", "南亞科", 5860},
    Listing{"2344", "華邦電", 2245},
    Listing{"2409", "友達", 1735},
    Listing{"3481", "群創", 1520},
    Listing{"2323", "中環", 785},
    Listing{"1314", "中石化", 960},
    Listing{"3045", "台灣大", 10850},
    Listing{"4904", "遠傳", 8070},
};

constexpr std::array kIndexListings{
    IndexListing{"加權指數", 2205467, 1500},
    IndexListing{"櫃買指數", 25831, 40},
    IndexListing{"電子類指數", 118052, 120},
    IndexListing{"金融保險類指數", 212036, 180},
};

}  // namespace

std::span<const Listing> listings() { return kListings; }

std::span<const IndexListing> indexListings() { return kIndexListings; }

}  // namespace twticker::sim
