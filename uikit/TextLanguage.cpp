#include "uikit/TextLanguage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace uikit {
namespace {

// Decodes the next UTF-8 code point at `i` and advances `i` (invalid bytes
// count as one unknown code point).
char32_t nextCodePoint(const std::string& s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80)
        return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t c = extra == 3 ? (b & 0x07) : extra == 2 ? (b & 0x0F) : (b & 0x1F);
    if (extra == 0)
        return 0xFFFD;
    for (; extra > 0 && i < s.size(); --extra)
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return c;
}

bool isKana(char32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF);
}

bool isHangul(char32_t c) {
    return (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF);
}

bool isHan(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF);
}

// Common characters whose simplified and traditional forms differ, each
// written in one script only. Characters both scripts use (私, 款, 繁, 取)
// are in neither list: they say nothing about the script. Forms that survive
// as rare characters of the other script (后, 几, 于, 范, 涂) are left out too.
const char kSimplifiedOnly[] =
        "与业丢个为义买卖产仅从们会关内册决则删务动协单厂发号吗启国坏声处备复夹实对将届带"
        "帮应开归录径态户报担拥择损换数断无时术机权条构标样检汇浏润状独现电盘码称简约细终"
        "经络统继续编网联获营装览计认让议记许设访证识译该语请读负责败购贵费转软载辖过运这"
        "进违连选邮钟钥销闭问间阅际随页项须预题额验围传储别专属毁变遗还体线规组财脑话订讯"
        "档资价点错误确隐说来学长东车见写钱么库节图书显结纪级论评试详调谁诉门马鸟鱼龙风飞"
        "气华汉韩视频缓击键帐输护驱灵韵艺乐爱观欢难虽双历压厅县参听员园场块坚壳头夺奋妇孙"
        "宁宝审宽导层岁岛币师广庆庙弃张弹强当忆忧怀总恶悦惊惯战扑执扩扫扬扰拟挡挥摄敌旧晓"
        "暂杀极枪柜树桥梦楼欧毕汤沟没泽洁济浅测浓温湾满滤灯灭炼烟热焕爷牵犹狱环玛画畅疗监"
        "盖盗礼祷离种积稳穷竞笔签类粮紧纳练织给绝绩维综缘罗罚职聪肃胜脚脸苏荣药虑虚补觉触"
        "誉讨训讲词诗诚询诸课谈谢贝货质贯贴贸赏赔赖赞赵趋跃践轮轻较辑辞边达迁远迟递逻邻郑"
        "酱释针钢铁银链锁锋镜闪闲闻阵阳阶陆险雾顶顺顾顿领颜饭饮馆驶骗鲜鸡齐龄";
const char kTraditionalOnly[] =
        "與業丟個為義買賣產僅從們會關內冊決則刪務動協單廠發號嗎啟國壞聲處備復夾實對將屆帶"
        "幫應開歸錄徑態戶報擔擁擇損換數斷無時術機權條構標樣檢匯瀏潤狀獨現電盤碼稱簡約細終"
        "經絡統繼續編網聯獲營裝覽計認讓議記許設訪證識譯該語請讀負責敗購貴費轉軟載轄過運這"
        "進違連選郵鐘鑰銷閉問間閱際隨頁項須預題額驗圍傳儲別專屬毀變遺還體線規組財腦話訂訊"
        "檔資價點錯誤確隱說來學長東車見寫錢麼庫節圖書顯結紀級論評試詳調誰訴門馬鳥魚龍風飛"
        "氣華漢韓視頻緩擊鍵帳輸護驅靈韻藝樂愛觀歡難雖雙歷壓廳縣參聽員園場塊堅殼頭奪奮婦孫"
        "寧寶審寬導層歲島幣師廣慶廟棄張彈強當憶憂懷總惡悅驚慣戰撲執擴掃揚擾擬擋揮攝敵舊曉"
        "暫殺極槍櫃樹橋夢樓歐畢湯溝沒澤潔濟淺測濃溫灣滿濾燈滅煉煙熱煥爺牽猶獄環瑪畫暢療監"
        "蓋盜禮禱離種積穩窮競筆簽類糧緊納練織給絕績維綜緣羅罰職聰肅勝腳臉蘇榮藥慮虛補覺觸"
        "譽討訓講詞詩誠詢諸課談謝貝貨質貫貼貿賞賠賴讚趙趨躍踐輪輕較輯辭邊達遷遠遲遞邏鄰鄭"
        "醬釋針鋼鐵銀鏈鎖鋒鏡閃閒聞陣陽階陸險霧頂順顧頓領顏飯飲館駛騙鮮雞齊齡並係幾後於範"
        "製複誌餘";

// The code points of `utf8`, sorted for binary search.
std::vector<char32_t> sortedCodePoints(const char* utf8) {
    const std::string text(utf8);
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();)
        out.push_back(nextCodePoint(text, i));
    std::sort(out.begin(), out.end());
    return out;
}

bool contains(const std::vector<char32_t>& sorted, char32_t c) {
    return std::binary_search(sorted.begin(), sorted.end(), c);
}

}  // namespace

std::string guessTextLanguage(const std::string& utf8) {
    static const std::vector<char32_t> simplified = sortedCodePoints(kSimplifiedOnly);
    static const std::vector<char32_t> traditional = sortedCodePoints(kTraditionalOnly);
    bool han = false;
    int simplifiedVotes = 0;
    int traditionalVotes = 0;
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = nextCodePoint(utf8, i);
        if (isKana(c))
            return "ja";
        if (isHangul(c))
            return "ko";
        if (isHan(c)) {
            han = true;
            simplifiedVotes += contains(simplified, c);
            traditionalVotes += contains(traditional, c);
        }
    }
    if (!han)
        return {};
    return traditionalVotes > simplifiedVotes ? "zh-tw" : "zh-cn";
}

}  // namespace uikit
