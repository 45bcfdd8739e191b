/*
 * Builds a synthetic pharmacy in memory and bulk-writes it into the program's tables. generate
 * first opens the database through the program's own connector so the shipped schema exists, and
 * stops if goods already hold rows. A Generator then makes goods, stock rows grouped into
 * acceptances, purchase returns, members and tickets from one seeded random stream; returns use a
 * stream of their own. Everything is written in one transaction on a raw connection. Build order
 * matters: tickets add their sold quantities to stock rows, which the acceptance quantities and
 * goods totals read later.
 */
#include "datagen.h"

#include "rawdb.h"

#include "platform/core/migrations.h"
#include "app/core/services.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace DataGen {

namespace {

// ------------------------------------------------------------------ vocabulary

const char *const kDrugs[] = {
    "阿莫西林", "头孢氨苄", "头孢克肟", "头孢拉定", "罗红霉素", "阿奇霉素", "克拉霉素", "左氧氟沙星", "诺氟沙星",
    "甲硝唑", "替硝唑", "布洛芬", "对乙酰氨基酚", "阿司匹林", "双氯芬酸钠", "吲哚美辛", "氨咖黄敏", "复方氨酚烷胺",
    "氯雷他定", "西替利嗪", "马来酸氯苯那敏", "维生素C", "维生素B1", "维生素B2", "维生素B6", "维生素E", "复合维生素B",
    "葡萄糖酸钙", "碳酸钙D3", "硫酸亚铁", "叶酸", "奥美拉唑", "雷尼替丁", "法莫替丁", "多潘立酮", "蒙脱石",
    "乳酸菌素", "双歧杆菌", "健胃消食", "保和", "香砂养胃", "藿香正气", "午时茶", "板蓝根", "感冒清热", "小柴胡",
    "连花清瘟", "银翘解毒", "双黄连", "清开灵", "蒲地蓝消炎", "穿心莲", "牛黄解毒", "牛黄上清", "黄连上清", "三黄",
    "六味地黄", "杞菊地黄", "知柏地黄", "金匮肾气", "逍遥", "加味逍遥", "乌鸡白凤", "益母草", "归脾", "补中益气",
    "人参健脾", "参苓白术", "复方丹参", "丹参", "速效救心", "银杏叶", "血塞通", "三七", "跌打损伤", "伤湿止痛",
    "麝香壮骨", "活络", "颈复康", "壮骨关节", "氨糖软骨素", "硝苯地平", "氨氯地平", "卡托普利", "依那普利",
    "缬沙坦", "美托洛尔", "二甲双胍", "格列齐特", "阿卡波糖", "辛伐他汀", "阿托伐他汀", "复方甘草", "川贝枇杷",
    "蛇胆川贝", "强力枇杷", "复方鲜竹沥", "氨溴索", "溴己新", "红霉素", "莫匹罗星", "酮康唑", "克霉唑", "氧氟沙星",
    "妥布霉素", "氯霉素", "玻璃酸钠", "珍珠明目", "炉甘石", "地塞米松", "氢化可的松", "曲安奈德", "黄芪", "当归",
    "枸杞", "西洋参", "阿胶", "板蓝根清热", "鼻炎康", "咽炎", "口腔溃疡", "风寒感冒", "风热感冒", "小儿止咳",
};

// kind selects the pack-size format in Generator::spec. Two forms can share a kind, as 缓释片 shares
// kind 1 with 片. unit becomes the goods' sale unit.
struct Form {
    const char *name;
    const char *unit;
    int kind; // how the pack size (规格) reads
};
const Form kForms[] = {
    {"胶囊", "盒", 0}, {"片", "盒", 1},     {"颗粒", "盒", 2},   {"口服液", "盒", 3}, {"软膏", "支", 4},
    {"丸", "瓶", 5},   {"注射液", "支", 6}, {"滴眼液", "瓶", 7}, {"糖浆", "瓶", 8},   {"缓释片", "盒", 1},
};

// Each maker also becomes supplier client i + 1, and it gives its goods their area and owner name.
struct Maker {
    const char *brand;
    const char *city;
};
const Maker kMakers[] = {
    {"白云山", "广州"}, {"同仁堂", "北京"}, {"哈药", "哈尔滨"}, {"石药", "石家庄"}, {"华北", "石家庄"},
    {"修正", "通化"},   {"扬子江", "泰州"}, {"恒瑞", "连云港"}, {"太极", "重庆"},   {"云南白药", "昆明"},
    {"九芝堂", "长沙"}, {"三九", "深圳"},   {"东阿", "聊城"},   {"天士力", "天津"}, {"以岭", "石家庄"},
    {"仁和", "樟树"},   {"江中", "南昌"},   {"葵花", "哈尔滨"}, {"步长", "咸阳"},   {"康恩贝", "杭州"},
    {"华润", "北京"},   {"复星", "上海"},   {"上药", "上海"},   {"国药", "北京"},   {"丽珠", "珠海"},
    {"信谊", "上海"},   {"新华", "淄博"},   {"鲁南", "临沂"},   {"齐鲁", "济南"},   {"辰欣", "济宁"},
    {"科伦", "成都"},   {"地奥", "成都"},   {"桂龙", "南宁"},   {"中恒", "梧州"},   {"金陵", "南京"},
    {"济川", "泰兴"},   {"亚宝", "运城"},   {"振东", "长治"},   {"吉林敖东", "延边"}, {"999", "深圳"},
    {"达仁堂", "天津"}, {"马应龙", "武汉"}, {"健民", "武汉"},   {"汉森", "岳阳"},   {"千金", "株洲"},
    {"贵州百灵", "安顺"}, {"益佰", "贵阳"}, {"神威", "石家庄"}, {"碧生源", "北京"}, {"紫鑫", "吉林"},
};

const char *const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙", "马", "朱",
                                 "胡", "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯"};
const char *const kGiven[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰",
                              "娟", "涛", "明", "超", "秀兰", "霞", "平", "刚", "桂英", "建华", "文", "华", "红",
                              "玉兰", "志强", "海燕", "春梅", "晓东"};
const char *const kStreets[] = {"人民路", "解放路", "中山路", "建设路", "和平街", "文化路", "新华街", "胜利路"};

// A StockRow's location is an index into kLocations. Index 0 is the default front location where
// every goods has a row; index 1 is the second front location, the only other one tickets sell
// from.
struct Location {
    const char *name;
    const char *type;
    int flag;
};
const Location kLocations[] = {
    {"前台", "前台", 0}, {"前台二", "前台", 1}, {"库房", "合格品库", 1}, {"不合格品库", "不合格品库", 1}};

const char *const kPayStyles[] = {"现金", "微信", "支付宝", "银行卡", "医保卡"};
// These weights run parallel to kPayStyles and sum to 100, so 微信 is drawn 35 times in 100. Index 0
// (现金) is the style whose received money is rounded up in the ticket heads.
const int kPayWeights[] = {30, 35, 20, 5, 10};

// Sets the size of the staff table and of mStaffNames. Ticket staff and cashier indices are drawn
// below it.
constexpr int kStaff = 12;

// The element count of a built-in array, as an int, known at compile time.
template <typename T, size_t N>
constexpr int count(const T (&)[N])
{
    return int(N);
}

// ------------------------------------------------------------------ model

struct Goods {
    std::string name, shortCode, entry, spec, unit, area, owner, shelf, goodsNo;
    // low is a low-stock quantity, where 0 means none. total is the on-hand quantity summed over
    // all the goods' stock rows at the end of makeTickets.
    double buy = 0, retail = 0, member = 0, low = 0, total = 0;
    int frontRow = -1;              // its row at the default front location
    std::vector<int> otherFront;    // its rows at the other front location
};

// Stands for one batch of one goods at one location. Its index + 1 is the stock id written as F_id
// in singprof and as F_kcid in the lines and ledger rows.
struct StockRow {
    int goods = 0;
    int location = 0;
    double price = 0;
    std::string batch;
    QDate entry, expiry;
    std::string entryText, expiryText;
    int supplier = 0; // 1-based client id
    std::string shelf;
    int stockIn = 0;  // stock-in number, and the number of the acceptance it posted
    int line = 0;     // the row's line in that acceptance
    double qty = 0;   // now
    double sold = 0;
    double returned = 0; // sent back to the supplier by a purchase return
    // What the acceptance brought in is rebuilt from three parts: what is left, what tickets sold
    // and what went back to the supplier. For example, qty 30, sold 12 and returned 3 give 45.
    // Acceptance, stock-in and purchase-ledger rows write this value; singprof writes qty.
    double received() const { return qty + sold + returned; }
};

struct Member {
    std::string cardNo, name, phone, address, since, category;
    double points = 0;
};

// Its lines are mLines[firstLine .. firstLine + lines - 1]. day is an offset from mFirstDay,
// seconds counts from midnight, and member is -1 for a sale without a card. staff and cashier
// index mStaffNames, and pay indexes kPayStyles.
struct Ticket {
    int day = 0;
    int seconds = 0;
    int member = -1;
    unsigned char staff = 0, cashier = 0, pay = 0, lines = 0;
    int firstLine = 0;
};

// Holds a goods index, the stock row it was sold from, and a quantity from 1 to 5.
struct Line {
    int goods = 0;
    int row = 0;
    int qty = 0;
};

// Rounds to two decimals (fen), so 3.14159 becomes 3.14. Money columns are rounded line by line
// with this, and then again when summed.
double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

std::string utf8(const QString &s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

// The prefix is followed by the number padded to seven digits, so number("LS", 42) gives
// "LS0000042".
std::string number(const char *prefix, long long n)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%07lld", prefix, n);
    return buf;
}

std::string dateText(const QDate &d)
{
    return utf8(d.toString(QStringLiteral("yyyy-MM-dd")));
}

class Generator
{
public:
    // The random stream is seeded from Options, so the same options always build the same
    // pharmacy.
    explicit Generator(const Options &o) : mOpt(o), mRng(o.seed) {}

    void build();
    bool write(Raw::Connection &c, QString *error);

    const std::vector<Goods> &goods() const { return mGoods; }
    size_t ticketCount() const { return mTickets.size(); }
    size_t lineCount() const { return mLines.size(); }

private:
    // Uniform in [0, n).
    int pick(int n) { return int(mRng() % quint64(n)); }
    // Keeps the top 53 bits of a draw (after the shift by 11) and scales them into [0, 1).
    double unit() { return double(mRng() >> 11) * (1.0 / 9007199254740992.0); }
    // Example with kPayWeights {30,35,20,5,10}: the sum is 100. If r = 60, then 60 ≥ 30 leaves r =
    // 30, and 30 < 35 returns index 1. A weight of 0 is never chosen.
    int weighted(const int *weights, int n)
    {
        int sum = 0;
        for (int i = 0; i < n; ++i)
            sum += weights[i];
        int r = pick(sum);
        for (int i = 0; i < n; ++i) {
            if (r < weights[i])
                return i;
            r -= weights[i];
        }
        return n - 1;
    }

    void makeGoods();
    void makeStock();
    void makeReturns();
    void makeMembers();
    void makeTickets();
    bool writeAcceptances(Raw::BulkWriter &w, const std::function<bool(const char *)> &fail);
    bool writeReturns(Raw::BulkWriter &w, const std::function<bool(const char *)> &fail);
    std::string spec(int kind);

    Options mOpt;
    std::mt19937_64 mRng;
    QDate mFirstDay;
    int mDays = 0;
    std::vector<Goods> mGoods;
    std::vector<StockRow> mRows;
    std::vector<std::vector<int>> mAcceptances; // stock rows of acceptance n + 1, in line order
    std::vector<int> mReturns;                   // stock row of purchase return n + 1
    std::vector<Member> mMembers;
    std::vector<Ticket> mTickets;
    std::vector<Line> mLines;
    std::vector<std::string> mStaffNames;
    // Date text for each day of the span, indexed by Ticket::day, so writing millions of tickets
    // formats no dates.
    std::vector<std::string> mDayTexts;
};

// The count n is drawn for every kind, even when the format does not use it. Removing or
// reordering draws here shifts every later random value, and so changes the whole generated
// pharmacy for a given seed. Kind 8 and any unknown kind take the default bottle format.
std::string Generator::spec(int kind)
{
    static const char *const mg[] = {"0.1g", "0.125g", "0.25g", "0.3g", "0.5g", "10mg", "20mg", "50mg", "5mg"};
    static const int counts[] = {6, 10, 12, 20, 24, 30, 36, 48, 60, 100};
    char buf[64];
    const int n = counts[pick(count(counts))];
    switch (kind) {
    case 0: std::snprintf(buf, sizeof buf, "%s*%d粒", mg[pick(count(mg))], n); break;
    case 1: std::snprintf(buf, sizeof buf, "%s*%d片", mg[pick(count(mg))], n); break;
    case 2: std::snprintf(buf, sizeof buf, "%dg*%d袋", 3 + pick(8), 6 + pick(15)); break;
    case 3: std::snprintf(buf, sizeof buf, "10ml*%d支", 6 + pick(7)); break;
    case 4: std::snprintf(buf, sizeof buf, "%dg/支", 10 + 5 * pick(5)); break;
    case 5: std::snprintf(buf, sizeof buf, "%dg*%d丸", 1 + pick(9), 100 + 20 * pick(10)); break;
    case 6: std::snprintf(buf, sizeof buf, "%dml:%dmg", 1 + pick(5), 10 * (1 + pick(20))); break;
    case 7: std::snprintf(buf, sizeof buf, "%dml/瓶", 5 + 5 * pick(3)); break;
    default: std::snprintf(buf, sizeof buf, "%dml/瓶", 100 + 50 * pick(4)); break;
    }
    return buf;
}

void Generator::build()
{
    // The span runs from the day after lastDay minus three years, through lastDay inclusive. So
    // mDays is the length of three years, including any leap day.
    mFirstDay = mOpt.lastDay.addYears(-3).addDays(1);
    mDays = int(mFirstDay.daysTo(mOpt.lastDay)) + 1;
    for (int d = 0; d < mDays; ++d)
        mDayTexts.push_back(dateText(mFirstDay.addDays(d)));
    // Staff names use no random draws, so they are the same for every seed. Staff s takes surname
    // s and given name (s * 7) mod the list size.
    for (int s = 0; s < kStaff; ++s)
        mStaffNames.push_back(std::string(kSurnames[s % count(kSurnames)]) + kGiven[(s * 7) % count(kGiven)]);
    // The order is fixed. Stock needs the goods' prices and shelves, returns need the acceptances,
    // and tickets need members and stock rows. Tickets then raise the rows' sold quantities, which
    // the goods totals read.
    makeGoods();
    makeStock();
    makeReturns();
    makeMembers();
    makeTickets();
}

void Generator::makeGoods()
{
    const int drugs = count(kDrugs), forms = count(kForms), makers = count(kMakers);
    std::vector<int> perMaker(size_t(makers), 0);
    mGoods.resize(size_t(mOpt.goods));
    for (int i = 0; i < mOpt.goods; ++i) {
        Goods &g = mGoods[size_t(i)];
        // The drug cycles fastest and the form moves on after each full drug cycle. The maker
        // mixes the cycle number with i, so the same drug and form in different cycles get
        // different makers.
        const int drug = i % drugs;
        const int form = (i / drugs) % forms;
        const int maker = (i / (drugs * forms) + i) % makers;
        const Maker &m = kMakers[maker];
        // Some goods carry their maker's brand in the name, as shelves show them.
        g.name = (i % 4 == 0 ? std::string(m.brand) : std::string()) + kDrugs[drug] + kForms[form].name;
        g.shortCode = utf8(PinyinInitials(QString::fromStdString(g.name)));
        g.spec = spec(kForms[form].kind);
        g.unit = kForms[form].unit;
        g.area = m.city;
        g.owner = std::string(m.brand) + (maker % 2 ? "药业有限公司" : "制药股份有限公司");
        // EAN-13: country 69, a maker number, the maker's item number, the check digit.
        char ean[32];
        // Twelve digits: 69, a five-digit maker number and a five-digit running item number per
        // maker. The check digit weights the digits 1, 3, 1, 3… from the left and is (10 − sum mod
        // 10) mod 10. For example, a sum of 87 gives 3 and a sum of 90 gives 0.
        std::snprintf(ean, sizeof ean, "69%05d%05d", 10007 + maker * 37, ++perMaker[size_t(maker)]);
        int sum = 0;
        for (int k = 0; k < 12; ++k)
            sum += (ean[k] - '0') * (k % 2 ? 3 : 1);
        g.entry = std::string(ean) + char('0' + (10 - sum % 10) % 10);
        char shelf[16];
        // Makes text such as "C-07-2": a letter A–H, two digits 01–30 and a digit 1–5. Every stock
        // row of the goods copies it.
        std::snprintf(shelf, sizeof shelf, "%c-%02d-%d", 'A' + pick(8), 1 + pick(30), 1 + pick(5));
        g.shelf = shelf;
        char no[8];
        // Two digits from the form and two from the drug. Form 4 and drug 15 give "0204", which is
        // one of the sub-category numbers written in the goods tree; numbers are shared by many
        // goods.
        std::snprintf(no, sizeof no, "%02d%02d", 1 + form % 3, 1 + drug % 12);
        g.goodsNo = no;
        // Purchase prices spread from 1 to about 300 yuan, most of them low.
        g.buy = round2(1.0 + std::pow(unit(), 3.0) * 299.0);
        // The markup is 15–60%, rounded to 0.1 yuan, and the price is never below buy + 0.1. For
        // example, buy 10.00 with a draw of 0.5 gives 13.75, which becomes 13.8.
        g.retail = std::max(round2(std::round(g.buy * (1.15 + 0.45 * unit()) * 10.0) / 10.0), g.buy + 0.1);
        g.member = round2(g.retail * 0.95);
        // About one goods in five gets a low-stock quantity from 5 to 20. The goods table later
        // writes twenty times that as the high quantity.
        g.low = pick(5) == 0 ? double(5 + pick(16)) : 0.0;
    }
}

void Generator::makeStock()
{
    const int goods = mOpt.goods;
    // If stockRows is not above goods, there are no extra rows, but every goods still gets its
    // front row.
    const int extra = std::max(0, mOpt.stockRows - goods);
    mRows.resize(size_t(goods + extra));
    const int suppliers = count(kMakers);
    auto fill = [&](StockRow &r, int g, int location, const QDate &entry) {
        r.goods = g;
        r.location = location;
        r.entry = entry;
        // The expiry falls from 365 up to 365 + 1094 days after entry.
        r.expiry = entry.addDays(365 + pick(3 * 365));
        r.entryText = dateText(entry);
        r.expiryText = dateText(r.expiry);
        r.price = round2(mGoods[size_t(g)].buy * (0.9 + 0.2 * unit()));
        char batch[16];
        // The batch is the entry date as yyMMdd, followed by two digits from 01 to 99.
        std::snprintf(batch, sizeof batch, "%02d%02d%02d%02d", entry.year() % 100, entry.month(), entry.day(), 1 + pick(99));
        r.batch = batch;
        r.supplier = 1 + pick(suppliers);
        r.shelf = mGoods[size_t(g)].shelf;
        // Rows on hand now: most front rows hold a few dozen, store rooms more; some are empty.
        const bool front = location <= 1;
        r.qty = pick(20) == 0 ? 0.0 : double(1 + pick(front ? 120 : 600));
    };
    // Every goods has a row at the default front location, received before the first ticket.
    for (int g = 0; g < goods; ++g) {
        // Entered 1 to 200 days before the first day, so every goods can be sold from its first
        // ticket on.
        fill(mRows[size_t(g)], g, 0, mFirstDay.addDays(-1 - pick(200)));
        mGoods[size_t(g)].frontRow = g;
    }
    // A weight of 0 keeps extra rows off the default front location. The rest split 25/60/15 among
    // 前台二, 库房 and 不合格品库.
    static const int locationWeights[] = {0, 25, 60, 15};
    for (int k = 0; k < extra; ++k) {
        const int id = goods + k;
        const int g = pick(goods);
        const int location = weighted(locationWeights, count(locationWeights));
        // Extra rows arrive on any day of the span, which is why makeTickets checks the arrival
        // date before selling from one.
        fill(mRows[size_t(id)], g, location, mFirstDay.addDays(pick(mDays)));
        if (location == 1)
            mGoods[size_t(g)].otherFront.push_back(id);
    }
    // Acceptances: rows received on the same day from the same supplier share one, six lines
    // at most; each was posted under a stock-in number of the same sequence.
    std::vector<int> order(mRows.size());
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps row ids in order within a day and supplier, so acceptance lines follow
    // row ids.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const StockRow &x = mRows[size_t(a)], &y = mRows[size_t(b)];
        return x.entry != y.entry ? x.entry < y.entry : x.supplier < y.supplier;
    });
    int stockIn = 0;
    QDate last;
    int lastSupplier = 0;
    int onThis = 0;
    for (int id : order) {
        StockRow &r = mRows[size_t(id)];
        if (r.entry != last || r.supplier != lastSupplier || onThis == 6) {
            ++stockIn;
            onThis = 0;
            last = r.entry;
            lastSupplier = r.supplier;
            mAcceptances.push_back({});
        }
        ++onThis;
        r.stockIn = stockIn;
        r.line = onThis;
        mAcceptances.back().push_back(id);
    }
}

// Some batches went partly back to their supplier: one return of the first line of every 40th
// acceptance. Its own random stream, so the rest of the pharmacy is the same with or without it.
void Generator::makeReturns()
{
    // Seeded from the options' seed but independent of mRng, so makeReturns draws nothing from the
    // main stream.
    std::mt19937_64 rng(mOpt.seed ^ 0x4a54ULL);
    // Acceptance indices 39, 79, … are the ones numbered JH0000040, JH0000080, and so on.
    for (size_t a = 39; a < mAcceptances.size(); a += 40) {
        StockRow &r = mRows[size_t(mAcceptances[a].front())];
        // Rows holding under 2 are skipped, so that acceptance gets no return and mReturns can be
        // shorter than one per 40.
        if (r.qty < 2)
            continue;
        // The amount is 1 to floor(qty / 2): qty 7 allows 1–3. The amount moves from qty to
        // returned, so received() is unchanged. Tickets later raise sold without lowering qty.
        r.returned = double(1 + rng() % quint64(r.qty / 2));
        r.qty -= r.returned;
        mReturns.push_back(mAcceptances[a].front());
    }
}

void Generator::makeMembers()
{
    static const char *const categories[] = {"01", "02", "03"};
    mMembers.resize(size_t(mOpt.members));
    for (int i = 0; i < mOpt.members; ++i) {
        Member &m = mMembers[size_t(i)];
        char card[16];
        // Card numbers are "21" followed by eight digits counting from 1, so member 0 gets
        // 2100000001.
        std::snprintf(card, sizeof card, "21%08d", 1 + i);
        m.cardNo = card;
        m.name = std::string(kSurnames[pick(count(kSurnames))]) + kGiven[pick(count(kGiven))];
        char phone[16];
        // Phone numbers are "1", a digit from 3 to 9, and nine digits.
        std::snprintf(phone, sizeof phone, "1%d%09d", 3 + pick(7), pick(1000000000));
        m.phone = phone;
        m.address = std::string(kMakers[pick(count(kMakers))].city) + kStreets[pick(count(kStreets))]
            + std::to_string(1 + pick(300)) + "号";
        // The join date lies between 400 days before the first day and 401 days before the end of
        // the span.
        m.since = dateText(mFirstDay.addDays(pick(mDays) - 400));
        // Two in three members get "01", and the rest split evenly between "02" and "03". These
        // match the cardp rows.
        m.category = categories[pick(3) == 0 ? 1 + pick(2) : 0];
    }
}

void Generator::makeTickets()
{
    const qint64 total = mOpt.ticketLines;
    mLines.reserve(size_t(total));
    // Lines per ticket average 2.32 under lineWeights, so there are fewer tickets than total / 2
    // and the reserve is normally enough.
    mTickets.reserve(size_t(total / 2));
    const int goods = mOpt.goods;
    // Popular goods sell far more often than the rest; which goods are popular is shuffled.
    std::vector<int> byPopularity(static_cast<size_t>(goods));
    std::iota(byPopularity.begin(), byPopularity.end(), 0);
    // The shuffle uses mRng, so which goods are popular changes with the seed.
    std::shuffle(byPopularity.begin(), byPopularity.end(), mRng);
    static const int lineWeights[] = {40, 25, 15, 10, 6, 2, 1, 1};
    static const int qtyWeights[] = {70, 20, 5, 3, 2};
    while (qint64(mLines.size()) < total) {
        Ticket t;
        t.firstLine = int(mLines.size());
        t.day = int(qint64(mLines.size()) * mDays / total);
        // Each ticket has 1 to 8 lines, cut short so the last ticket ends exactly at total.
        t.lines = (unsigned char)std::min<qint64>(1 + weighted(lineWeights, count(lineWeights)), total - qint64(mLines.size()));
        // 35 tickets in 100 carry a member. Squaring the draw favours low member indices, and the
        // index stays below the size because unit() < 1.
        t.member = mMembers.empty() || pick(100) >= 35 ? -1 : int(std::pow(unit(), 2.0) * double(mMembers.size()));
        t.staff = (unsigned char)pick(kStaff);
        t.cashier = (unsigned char)pick(kStaff);
        t.pay = (unsigned char)weighted(kPayWeights, count(kPayWeights));
        for (int k = 0; k < t.lines; ++k) {
            Line l;
            // The cube skews sales heavily: draws under 0.5 land in the top 12.5% of the
            // popularity order, so those goods get about half of all lines. The min guards the
            // last index.
            l.goods = byPopularity[size_t(std::min(goods - 1, int(std::pow(unit(), 3.0) * goods)))];
            const Goods &g = mGoods[size_t(l.goods)];
            l.row = g.frontRow;
            // Now and then from the second front location, when a row there had arrived.
            if (!g.otherFront.empty() && pick(5) == 0) {
                const int other = g.otherFront[size_t(pick(int(g.otherFront.size())))];
                // An alternative row is used only if it had arrived by the ticket's day; otherwise
                // the default front row stays.
                if (mRows[size_t(other)].entry <= mFirstDay.addDays(t.day))
                    l.row = other;
            }
            l.qty = 1 + weighted(qtyWeights, count(qtyWeights));
            // The sold quantity accumulates on the stock row, which later raises that row's
            // received() in the acceptance and purchase-ledger rows.
            mRows[size_t(l.row)].sold += l.qty;
            mLines.push_back(l);
        }
        mTickets.push_back(t);
    }
    // Times of day in ticket order within each day, 08:00 to 21:59.
    size_t begin = 0;
    // Each day's tickets get random times from 08:00:00 to 21:59:59, sorted so that ticket numbers
    // rise with time within a day.
    while (begin < mTickets.size()) {
        size_t end = begin;
        while (end < mTickets.size() && mTickets[end].day == mTickets[begin].day)
            ++end;
        std::vector<int> times;
        for (size_t i = begin; i < end; ++i)
            times.push_back(8 * 3600 + pick(14 * 3600));
        std::sort(times.begin(), times.end());
        for (size_t i = begin; i < end; ++i)
            mTickets[i].seconds = times[i - begin];
        begin = end;
    }
    // The goods total sums the on-hand quantity over all of its rows, at every location.
    for (const StockRow &r : mRows)
        mGoods[size_t(r.goods)].total += r.qty;
}

// Every stock row came in through an audited acceptance, posted as a posting leaves it: the
// acceptance lines name their stock rows, the stock-in record copies the document, and the
// supplier's books hold the acceptance.
bool Generator::writeAcceptances(Raw::BulkWriter &w, const std::function<bool(const char *)> &fail)
{
    const std::string buyer = mStaffNames.empty() ? std::string("采购") : mStaffNames.front();
    // Acceptance totals sum line money already rounded per line, so heads, stock-in records and
    // books all agree with the proofm money column.
    std::vector<double> totals(mAcceptances.size());
    for (size_t a = 0; a < mAcceptances.size(); ++a)
        for (int id : mAcceptances[a]) {
            const StockRow &r = mRows[size_t(id)];
            totals[a] += round2(r.received() * r.price);
        }
    // Every line of an acceptance shares one entry day and one supplier, so the first line
    // supplies the head's supplier and dates.
    if (!w.begin("proofs", {"F_proofno", "f_ksid", "F_date", "F_staff", "F_allmoney", "F_operator", "f_proofflag",
                            "F_ownerno", "f_checkflag", "f_checkdate", "f_checkman", "F_transflag"}))
        return fail("proofs");
    for (size_t a = 0; a < mAcceptances.size(); ++a) {
        const StockRow &first = mRows[size_t(mAcceptances[a].front())];
        w.text(number("JH", qint64(a) + 1));
        w.integer(first.supplier);
        w.text(first.entryText);
        w.text(buyer);
        w.real(round2(totals[a]));
        w.text("admin");
        w.integer(1);
        w.text("");
        w.integer(1);
        w.text(first.entryText);
        w.text("admin");
        w.integer(1);
        if (!w.endRow())
            return fail("proofs");
    }
    if (!w.end())
        return fail("proofs");
    if (!w.begin("proofm", {"f_proofno", "F_index", "F_spid", "F_qty", "F_taxprice", "F_taxmoney", "f_storeloc",
                            "f_goodsproofno", "f_enddate", "f_clast", "f_dlast", "F_kcid"}))
        return fail("proofm");
    // Lines are written in stock-row order, not acceptance order. Each row finds its acceptance
    // through stockIn and its place through line, and F_kcid is the row id + 1.
    for (size_t i = 0; i < mRows.size(); ++i) {
        const StockRow &r = mRows[i];
        const double received = r.received();
        w.text(number("JH", r.stockIn));
        w.integer(r.line);
        w.integer(r.goods + 1);
        w.real(received);
        w.real(r.price);
        w.real(round2(received * r.price));
        w.text(kLocations[r.location].name);
        w.text(r.batch);
        w.text(r.expiryText);
        w.text("未见异常");
        w.text("合格");
        w.integer(qint64(i) + 1);
        if (!w.endRow())
            return fail("proofm");
    }
    if (!w.end())
        return fail("proofm");
    if (!w.begin("storeproofs", {"F_proofno", "F_ksid", "F_staff", "F_money", "f_proofflag", "f_linkproofno", "f_date",
                                 "f_operator"}))
        return fail("storeproofs");
    for (size_t a = 0; a < mAcceptances.size(); ++a) {
        const StockRow &first = mRows[size_t(mAcceptances[a].front())];
        // Each stock-in record takes the same number as its acceptance under the RK prefix, and
        // f_linkproofno names that JH acceptance.
        w.text(number("RK", qint64(a) + 1));
        w.integer(first.supplier);
        w.text(buyer);
        w.real(round2(totals[a]));
        w.integer(1);
        w.text(number("JH", qint64(a) + 1));
        w.text(first.entryText);
        w.text("admin");
        if (!w.endRow())
            return fail("storeproofs");
    }
    if (!w.end())
        return fail("storeproofs");
    // The record copies the lines as they stood before the posting: no stock id yet.
    if (!w.begin("storeproofm", {"f_proofno", "f_index", "f_spid", "f_storeloc", "f_goodsproofno", "f_enddate", "f_qty",
                                 "f_price", "f_money", "f_kcid"}))
        return fail("storeproofm");
    for (const StockRow &r : mRows) {
        const double received = r.received();
        w.text(number("RK", r.stockIn));
        w.integer(r.line);
        w.integer(r.goods + 1);
        w.text(kLocations[r.location].name);
        w.text(r.batch);
        w.text(r.expiryText);
        w.real(received);
        w.real(r.price);
        w.real(round2(received * r.price));
        w.null();
        if (!w.endRow())
            return fail("storeproofm");
    }
    if (!w.end())
        return fail("storeproofm");
    // Sums are kept in whole fen (an amount × 100, rounded), so per-supplier totals do not drift.
    // For example, 12.34 adds 1234.
    std::map<int, std::pair<int, qint64>> books; // supplier -> acceptances, fen
    if (!w.begin("ClientAcnt", {"F_ksid", "F_Date", "F_ProofNo", "F_Money", "F_AcntStyle", "F_AcntStyleNo", "F_Flag",
                                "F_Staff", "F_Remark"}))
        return fail("ClientAcnt");
    for (size_t a = 0; a < mAcceptances.size(); ++a) {
        const StockRow &first = mRows[size_t(mAcceptances[a].front())];
        auto &b = books[first.supplier];
        ++b.first;
        b.second += qint64(std::llround(totals[a] * 100));
        w.integer(first.supplier);
        w.text(first.entryText);
        w.text(number("JH", qint64(a) + 1));
        w.real(round2(totals[a]));
        w.text("应付款");
        w.text("102");
        w.text("1");
        w.text(buyer);
        w.text("进货");
        if (!w.endRow())
            return fail("ClientAcnt");
    }
    if (!w.end())
        return fail("ClientAcnt");
    std::map<int, std::pair<int, qint64>> returned; // supplier -> returns, fen
    for (int id : mReturns) {
        const StockRow &r = mRows[size_t(id)];
        auto &b = returned[r.supplier];
        ++b.first;
        b.second += qint64(std::llround(round2(r.returned * r.price) * 100));
    }
    if (!w.begin("clientinfo", {"F_ksid", "F_buytimes", "F_BuyMoney", "F_BuyOweMoney", "F_buybacktimes",
                                "F_BuybackMoney"}))
        return fail("clientinfo");
    // There is one row per supplier with at least one acceptance, in ascending id order. The owed
    // money equals the bought money, since no payments are generated.
    for (const auto &[supplier, b] : books) {
        w.integer(supplier);
        w.integer(b.first);
        w.real(double(b.second) / 100.0);
        w.real(double(b.second) / 100.0);
        const auto back = returned.find(supplier);
        w.integer(back == returned.end() ? 0 : back->second.first);
        w.real(back == returned.end() ? 0.0 : double(back->second.second) / 100.0);
        if (!w.endRow())
            return fail("clientinfo");
    }
    if (!w.end())
        return fail("clientinfo");
    // Returns are written after acceptances so that their stock-in numbers follow the acceptances'
    // numbers.
    return writeReturns(w, fail);
}

// The returns, audited and posted: document, stock-in record, "进退" ledger row, books.
bool Generator::writeReturns(Raw::BulkWriter &w, const std::function<bool(const char *)> &fail)
{
    const std::string buyer = mStaffNames.empty() ? std::string("采购") : mStaffNames.front();
    // With A acceptances, return n takes stock-in RK A + 1 + n. The storein counter at the end of
    // write continues after these.
    const qint64 firstStockIn = qint64(mAcceptances.size()) + 1;
    auto dateOf = [&](const StockRow &r) {
        // A return is dated 30 days after its batch arrived, but never after lastDay.
        const QDate d = std::min(r.entry.addDays(30), mOpt.lastDay);
        return dateText(d);
    };
    auto money = [](const StockRow &r) { return round2(r.returned * r.price); };
    if (!w.begin("proofs", {"F_proofno", "f_ksid", "F_date", "F_staff", "F_allmoney", "F_operator", "f_proofflag",
                            "F_ownerno", "f_checkflag", "f_checkdate", "f_checkman", "F_transflag"}))
        return fail("returns");
    for (size_t n = 0; n < mReturns.size(); ++n) {
        const StockRow &r = mRows[size_t(mReturns[n])];
        w.text(number("JT", qint64(n) + 1));
        w.integer(r.supplier);
        w.text(dateOf(r));
        w.text(buyer);
        w.real(money(r));
        w.text("admin");
        // Returns write −1 where acceptances write 1 in this column, in the stock-in records and
        // in the books' flag.
        w.integer(-1);
        w.text("");
        w.integer(1);
        w.text(dateOf(r));
        w.text("admin");
        w.integer(1);
        if (!w.endRow())
            return fail("returns");
    }
    if (!w.end())
        return fail("returns");
    if (!w.begin("proofm", {"f_proofno", "F_index", "F_spid", "F_qty", "F_taxprice", "F_taxmoney", "f_storeloc",
                            "f_goodsproofno", "f_enddate", "f_clast", "f_dlast", "F_kcid"}))
        return fail("return lines");
    for (size_t n = 0; n < mReturns.size(); ++n) {
        const StockRow &r = mRows[size_t(mReturns[n])];
        w.text(number("JT", qint64(n) + 1));
        // Each return has a single line, with index 1.
        w.integer(1);
        w.integer(r.goods + 1);
        w.real(r.returned);
        w.real(r.price);
        w.real(money(r));
        w.text(kLocations[r.location].name);
        w.text(r.batch);
        w.text(r.expiryText);
        w.text(r.entryText);
        // The stock id goes into f_dlast as text and into F_kcid as an integer.
        w.text(std::to_string(mReturns[n] + 1));
        w.integer(mReturns[n] + 1);
        if (!w.endRow())
            return fail("return lines");
    }
    if (!w.end())
        return fail("return lines");
    if (!w.begin("storeproofs", {"F_proofno", "F_ksid", "F_staff", "F_money", "f_proofflag", "f_linkproofno", "f_date",
                                 "f_operator"}))
        return fail("return stock-in");
    for (size_t n = 0; n < mReturns.size(); ++n) {
        const StockRow &r = mRows[size_t(mReturns[n])];
        w.text(number("RK", firstStockIn + qint64(n)));
        w.integer(r.supplier);
        w.text(buyer);
        w.real(money(r));
        w.integer(-1);
        w.text(number("JT", qint64(n) + 1));
        w.text(dateOf(r));
        w.text("admin");
        if (!w.endRow())
            return fail("return stock-in");
    }
    if (!w.end())
        return fail("return stock-in");
    if (!w.begin("storeproofm", {"f_proofno", "f_index", "f_spid", "f_storeloc", "f_goodsproofno", "f_enddate", "f_qty",
                                 "f_price", "f_money", "f_kcid"}))
        return fail("return stock-in lines");
    for (size_t n = 0; n < mReturns.size(); ++n) {
        const StockRow &r = mRows[size_t(mReturns[n])];
        w.text(number("RK", firstStockIn + qint64(n)));
        w.integer(1);
        w.integer(r.goods + 1);
        w.text(kLocations[r.location].name);
        w.text(r.batch);
        w.text(r.expiryText);
        w.real(r.returned);
        w.real(r.price);
        w.real(money(r));
        w.integer(mReturns[n] + 1);
        if (!w.endRow())
            return fail("return stock-in lines");
    }
    if (!w.end())
        return fail("return stock-in lines");
    if (!w.begin("storeacnt", {"f_proofno", "F_spid", "F_qty", "F_money", "F_ksid", "f_goodsproofno", "f_enddate",
                               "F_kcid", "F_storeloc", "F_iostyle", "F_date"}))
        return fail("return ledger");
    for (size_t n = 0; n < mReturns.size(); ++n) {
        const StockRow &r = mRows[size_t(mReturns[n])];
        w.text(number("JT", qint64(n) + 1));
        w.integer(r.goods + 1);
        w.real(r.returned);
        w.real(money(r));
        w.integer(r.supplier);
        w.text(r.batch);
        w.text(r.expiryText);
        w.integer(mReturns[n] + 1);
        w.text(kLocations[r.location].name);
        w.text("进退");
        w.text(dateOf(r));
        if (!w.endRow())
            return fail("return ledger");
    }
    if (!w.end())
        return fail("return ledger");
    if (!w.begin("ClientAcnt", {"F_ksid", "F_Date", "F_ProofNo", "F_Money", "F_AcntStyle", "F_AcntStyleNo", "F_Flag",
                                "F_Staff", "F_Remark"}))
        return fail("return books");
    for (size_t n = 0; n < mReturns.size(); ++n) {
        const StockRow &r = mRows[size_t(mReturns[n])];
        w.integer(r.supplier);
        w.text(dateOf(r));
        w.text(number("JT", qint64(n) + 1));
        w.real(money(r));
        w.text("应付款");
        w.text("102");
        w.text("-1");
        w.text(buyer);
        w.text("退货");
        if (!w.endRow())
            return fail("return books");
    }
    if (!w.end())
        return fail("return books");
    return true;
}

bool Generator::write(Raw::Connection &c, QString *error)
{
    // One bulk writer serves every table. For each table: begin with the column list, one value
    // per column in that order, endRow, then end.
    auto w = Raw::bulkWriter(c);
    // Prefixes the table label to the writer's error and returns false, so callers can return its
    // result directly.
    auto fail = [&](const char *what) {
        *error = QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromStdString(w->error));
        return false;
    };
    auto progress = [&](const char *what) {
        if (!mOpt.quiet)
            std::fprintf(stderr, "datagen: %s\n", what);
    };

    progress("locations, suppliers, staff, member categories");
    if (!w->begin("storeloc", {"F_storeloc", "F_simplename", "F_loctype", "F_flag"}))
        return fail("storeloc");
    for (const Location &l : kLocations) {
        w->text(l.name);
        w->text(utf8(PinyinInitials(QString::fromUtf8(l.name))));
        w->text(l.type);
        w->integer(l.flag);
        if (!w->endRow())
            return fail("storeloc");
    }
    if (!w->end())
        return fail("storeloc");

    if (!w->begin("client", {"F_ksid", "F_clientno", "F_clientname", "F_simplename", "f_address", "F_telephone",
                             "f_linkman", "f_clientstyle", "f_flag"}))
        return fail("client");
    // Client id i + 1 matches StockRow::supplier, which is drawn from 1 to the maker count.
    for (int i = 0; i < count(kMakers); ++i) {
        const std::string name = std::string(kMakers[i].city) + kMakers[i].brand + "医药有限公司";
        w->integer(i + 1);
        w->text("01");
        w->text(name);
        w->text(utf8(PinyinInitials(QString::fromStdString(name))));
        w->text(std::string(kMakers[i].city) + kStreets[i % count(kStreets)] + std::to_string(10 + i) + "号");
        w->text("0" + std::to_string(200 + i) + "-" + std::to_string(8000000 + i * 131));
        w->text(std::string(kSurnames[i % count(kSurnames)]) + "经理");
        w->text("供应商");
        // Two suppliers deliver consignment goods, which the retail queries leave out.
        w->integer(i % 25 == 24 ? 1 : 0);
        if (!w->endRow())
            return fail("client");
    }
    if (!w->end())
        return fail("client");

    if (!w->begin("staff", {"F_staffno", "f_staffname", "f_jm", "F_Sex"}))
        return fail("staff");
    // Staff numbers run from 101 to 112.
    for (int s = 0; s < kStaff; ++s) {
        w->text(std::to_string(101 + s));
        w->text(mStaffNames[size_t(s)]);
        w->text(utf8(PinyinInitials(QString::fromStdString(mStaffNames[size_t(s)]))));
        w->text(s % 3 ? "女" : "男");
        if (!w->endRow())
            return fail("staff");
    }
    if (!w->end())
        return fail("staff");

    if (!w->begin("cardp", {"cardpno", "cardname"}))
        return fail("cardp");
    for (const auto &[no, name] : {std::pair{"01", "普通卡"}, std::pair{"02", "银卡"}, std::pair{"03", "金卡"}}) {
        w->text(no);
        w->text(name);
        if (!w->endRow())
            return fail("cardp");
    }
    if (!w->end())
        return fail("cardp");

    progress("goods");
    if (!w->begin("goods", {"F_spid", "bz", "F_goodsno", "F_goodsname", "F_simplename", "F_goodsentry", "f_goodstyle",
                            "F_goodsunit", "F_goodsarea", "F_produceowner", "f_wpack", "f_buyprice", "F_hyj",
                            "f_saleprice1", "f_saleprice2", "f_lowqty", "f_highqty", "f_dbsl", "F_qty", "f_tsflag",
                            "f_tgflag", "f_dtc", "f_storekeepflag", "F_DrugForm", "spbz", "splx"}))
        return fail("goods");
    for (size_t i = 0; i < mGoods.size(); ++i) {
        const Goods &g = mGoods[i];
        // An item's id is its index + 1 and it has bz 3. Nodes of the goods tree below use bz 1
        // for tops and 2 for sub-categories.
        w->integer(qint64(i) + 1);
        w->integer(3);
        w->text(g.goodsNo);
        w->text(g.name);
        w->text(g.shortCode);
        w->text(g.entry);
        w->text(g.spec);
        w->text(g.unit);
        w->text(g.area);
        w->text(g.owner);
        w->text(g.shelf);
        w->real(g.buy);
        w->real(g.member);
        w->real(g.retail);
        w->real(g.retail);
        w->real(g.low);
        // The high quantity is twenty times the low one, so low 8 gives 160; goods without a low
        // quantity get 0.
        w->real(g.low > 0 ? g.low * 20 : 0.0);
        w->real(0);
        w->real(g.total);
        w->integer(0);
        w->integer(0);
        w->integer(0);
        // One goods in 40 is a key variety the maintenance pass always visits.
        w->integer(i % 40 == 7 ? 1 : 0);
        w->text(kForms[(i / size_t(count(kDrugs))) % size_t(count(kForms))].name);
        // One goods in twenty is on promotion, under five promotion flags.
        w->text(i % 20 == 7 ? "CX0" + std::to_string(i / 20 % 5 + 1) : std::string());
        // One goods in 12 is sold beside the drugs (sundries, devices).
        w->text(i % 12 == 11 ? "非药品" : "药品");
        if (!w->endRow())
            return fail("goods");
    }
    // The goods tree above the items (categories and sub-categories).
    static const char *const tops[] = {"西药", "中成药", "保健品"};
    // Tree nodes take ids after the last item: 3 tops × (1 + 12 subs) = 39 rows. A top is numbered
    // "02" and a sub "0205", the same shape as the items' goodsNo.
    qint64 nextId = qint64(mGoods.size()) + 1;
    for (int t = 0; t < 3; ++t) {
        for (int sub = 0; sub <= 12; ++sub) {
            char no[8];
            std::snprintf(no, sizeof no, sub ? "%02d%02d" : "%02d", t + 1, sub);
            const std::string name = sub ? std::string(tops[t]) + std::to_string(sub) + "类" : std::string(tops[t]);
            w->integer(nextId++);
            w->integer(sub ? 2 : 1);
            w->text(no);
            w->text(name);
            w->text(utf8(PinyinInitials(QString::fromStdString(name))));
            // These nulls and zeros fill the remaining 21 columns, in the same order as an item
            // row: six text columns through f_wpack, seven prices and quantities, F_qty 0, four
            // flags 0, then the three nulls below.
            for (int k = 0; k < 6; ++k)
                w->null();
            for (int k = 0; k < 7; ++k)
                w->null();
            w->real(0);
            for (int k = 0; k < 4; ++k)
                w->integer(0);
            // F_DrugForm, spbz, splx
            for (int k = 0; k < 3; ++k)
                w->null();
            if (!w->endRow())
                return fail("goods");
        }
    }
    if (!w->end())
        return fail("goods");

    progress("stock rows and their receipts");
    // One row per stock row, with id i + 1. F_qty is what is on hand now, while F_money prices the
    // received quantity. F_proofno names the acceptance the row came in on.
    if (!w->begin("singprof", {"F_id", "F_spid", "F_storeloc", "F_qty", "F_price", "F_money", "F_goodsproofno",
                               "F_enddate", "F_ksid", "F_jrdate", "F_hjh", "F_proofno"}))
        return fail("singprof");
    for (size_t i = 0; i < mRows.size(); ++i) {
        const StockRow &r = mRows[i];
        const double received = r.received();
        w->integer(qint64(i) + 1);
        w->integer(r.goods + 1);
        w->text(kLocations[r.location].name);
        w->real(r.qty);
        w->real(r.price);
        w->real(round2(received * r.price));
        w->text(r.batch);
        w->text(r.expiryText);
        w->integer(r.supplier);
        w->text(r.entryText);
        w->text(r.shelf);
        w->text(number("JH", r.stockIn));
        if (!w->endRow())
            return fail("singprof");
    }
    if (!w->end())
        return fail("singprof");

    // Shared by the purchase rows here and the sales rows after the tickets.
    const std::vector<std::string> ledgerColumns = {"f_proofno", "F_spid", "F_qty", "F_money", "F_ksid",
                                                    "f_goodsproofno", "f_enddate", "F_kcid", "F_storeloc",
                                                    "F_iostyle", "F_date"};
    if (!w->begin("storeacnt", ledgerColumns))
        return fail("storeacnt");
    for (size_t i = 0; i < mRows.size(); ++i) {
        const StockRow &r = mRows[i];
        const double received = r.received();
        // One 进货 row per stock row, with the received quantity, dated on the row's entry day.
        w->text(number("JH", r.stockIn));
        w->integer(r.goods + 1);
        w->real(received);
        w->real(round2(received * r.price));
        w->integer(r.supplier);
        w->text(r.batch);
        w->text(r.expiryText);
        w->integer(qint64(i) + 1);
        w->text(kLocations[r.location].name);
        w->text("进货");
        w->text(r.entryText);
        if (!w->endRow())
            return fail("storeacnt");
    }
    if (!w->end())
        return fail("storeacnt");
    progress("acceptances behind the stock rows and the suppliers' books");
    if (!writeAcceptances(*w, fail))
        return false;

    // Ticket totals and member points before the heads are written.
    std::vector<double> totals(mTickets.size()), costs(mTickets.size());
    for (size_t t = 0; t < mTickets.size(); ++t) {
        const Ticket &k = mTickets[t];
        double sum = 0, cost = 0;
        for (int i = 0; i < k.lines; ++i) {
            const Line &l = mLines[size_t(k.firstLine + i)];
            const Goods &g = mGoods[size_t(l.goods)];
            // Line money uses the member price when the ticket has a card, the same as the ticket
            // lines written below. Cost uses the stock row's purchase price and is rounded only as
            // a total.
            sum += round2(l.qty * (k.member >= 0 ? g.member : g.retail));
            cost += l.qty * mRows[size_t(l.row)].price;
        }
        totals[t] = round2(sum);
        costs[t] = round2(cost);
        // Points are the sum of a member's ticket totals and are written to xfje.
        if (k.member >= 0)
            mMembers[size_t(k.member)].points += totals[t];
    }

    progress("members");
    if (!w->begin("hyzl", {"cardno", "name", "phone", "address", "sj", "userflag", "cardpno", "xfje"}))
        return fail("hyzl");
    for (const Member &m : mMembers) {
        w->text(m.cardNo);
        w->text(m.name);
        w->text(m.phone);
        w->text(m.address);
        w->text(m.since);
        w->text("0");
        w->text(m.category);
        w->real(round2(m.points));
        if (!w->endRow())
            return fail("hyzl");
    }
    if (!w->end())
        return fail("hyzl");

    progress("ticket heads");
    if (!w->begin("lsproofs", {"F_proofno", "F_date", "f_time", "F_staff", "F_money", "F_operator", "f_workname",
                               "cardno", "f_paystyle", "F_zcb", "F_gathermoney", "F_backmoney", "medno", "f_dj",
                               "f_fs", "f_zf", "f_jgf"}))
        return fail("lsproofs");
    for (size_t t = 0; t < mTickets.size(); ++t) {
        const Ticket &k = mTickets[t];
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", k.seconds / 3600, k.seconds / 60 % 60, k.seconds % 60);
        // Cash is often handed over as a round sum.
        const double received = k.pay == 0 ? std::ceil(totals[t] / 10.0) * 10.0 : totals[t];
        w->text(number("LS", qint64(t) + 1));
        w->text(mDayTexts[size_t(k.day)]);
        w->text(time);
        w->text(mStaffNames[k.staff]);
        w->real(totals[t]);
        w->text(mStaffNames[k.cashier]);
        // Before 12:00 is 早班, before 17:00 is 中班, and anything later is 晚班.
        w->text(k.seconds < 12 * 3600 ? "早班" : k.seconds < 17 * 3600 ? "中班" : "晚班");
        w->text(k.member >= 0 ? mMembers[size_t(k.member)].cardNo : std::string());
        w->text(kPayStyles[k.pay]);
        w->real(costs[t]);
        w->real(round2(received));
        w->real(0);
        w->text(number("XS", qint64(t) + 1));
        w->real(totals[t]);
        w->integer(1);
        w->real(0);
        w->real(0);
        if (!w->endRow())
            return fail("lsproofs");
    }
    if (!w->end())
        return fail("lsproofs");

    progress("ticket lines");
    if (!w->begin("lsproofm", {"f_proofno", "F_index", "F_spid", "F_kcid", "F_qty", "F_price", "F_money",
                               "F_goodsproofno", "F_enddate", "F_department"}))
        return fail("lsproofm");
    for (size_t t = 0; t < mTickets.size(); ++t) {
        const Ticket &k = mTickets[t];
        const std::string no = number("LS", qint64(t) + 1);
        for (int i = 0; i < k.lines; ++i) {
            const Line &l = mLines[size_t(k.firstLine + i)];
            const Goods &g = mGoods[size_t(l.goods)];
            const StockRow &r = mRows[size_t(l.row)];
            const double price = k.member >= 0 ? g.member : g.retail;
            w->text(no);
            w->integer(i + 1);
            w->integer(l.goods + 1);
            // F_kcid ties the line to the singprof row it was sold from: stock row index + 1.
            w->integer(l.row + 1);
            w->real(l.qty);
            w->real(price);
            w->real(round2(l.qty * price));
            w->text(r.batch);
            w->text(r.expiryText);
            w->text(mStaffNames[k.staff]);
            if (!w->endRow())
                return fail("lsproofm");
        }
    }
    if (!w->end())
        return fail("lsproofm");

    progress("ledger rows of the sales");
    // One 零售 row per ticket line, with a positive quantity, dated on the ticket's day.
    if (!w->begin("storeacnt", ledgerColumns))
        return fail("storeacnt");
    for (size_t t = 0; t < mTickets.size(); ++t) {
        const Ticket &k = mTickets[t];
        const std::string no = number("LS", qint64(t) + 1);
        for (int i = 0; i < k.lines; ++i) {
            const Line &l = mLines[size_t(k.firstLine + i)];
            const Goods &g = mGoods[size_t(l.goods)];
            const StockRow &r = mRows[size_t(l.row)];
            w->text(no);
            w->integer(l.goods + 1);
            w->real(l.qty);
            w->real(round2(l.qty * (k.member >= 0 ? g.member : g.retail)));
            w->integer(r.supplier);
            w->text(r.batch);
            w->text(r.expiryText);
            w->integer(l.row + 1);
            w->text(kLocations[r.location].name);
            w->text("零售");
            w->text(mDayTexts[size_t(k.day)]);
            if (!w->endRow())
                return fail("storeacnt");
        }
    }
    if (!w->end())
        return fail("storeacnt");

    // The counters stand after the numbers used, so new tickets continue the series.
    const int stockIns = mRows.empty() ? 0 : std::max_element(mRows.begin(), mRows.end(), [](const StockRow &a, const StockRow &b) {
                                                 return a.stockIn < b.stockIn;
                                             })->stockIn;
    // stockIns is the highest stock-in, which is the acceptance count. For example, 900
    // acceptances and 22 returns set LSProof and Retail to tickets + 1, storein to 923, BuyProof
    // to 901 and BuyBack to 23.
    for (const auto &[key, next] : {std::pair{"LSProof", qint64(mTickets.size()) + 1},
                                    std::pair{"Retail", qint64(mTickets.size()) + 1},
                                    std::pair{"storein", qint64(stockIns + mReturns.size()) + 1},
                                    std::pair{"BuyProof", qint64(stockIns) + 1},
                                    std::pair{"BuyBack", qint64(mReturns.size()) + 1}}) {
        if (!c.run("UPDATE sysid SET f_curvalue = ? WHERE f_proofname = ?", {Raw::Value(next), Raw::Value(key)})) {
            *error = QString::fromStdString(c.error());
            return false;
        }
    }
    return true;
}

} // namespace

// Each count is scaled, truncated and kept at 1 or more. stockRows never drops below goods, so
// every goods keeps its front row. Factor 0.1 on 50,000 goods and 2,000,000 lines gives 5,000 and
// 200,000.
Options Options::scaled(double factor) const
{
    Options o = *this;
    o.goods = std::max(1, int(goods * factor));
    o.stockRows = std::max(o.goods, int(stockRows * factor));
    o.members = std::max(1, int(members * factor));
    o.ticketLines = std::max<qint64>(1, qint64(double(ticketLines) * factor));
    return o;
}

bool generate(const ConnectionSettings &settings, const QString &dataDir, const Options &options, Summary *summary,
              QString *error)
{
    QElapsedTimer timer;
    timer.start();
    // The schema comes from the program itself.
    const QString connection = QStringLiteral("datagen-schema");
    {
        DatabaseConnector connector(dataDir, Migrations::shipped());
        if (!connector.open(settings, connection, error))
            return false;
        QSqlQuery q(QSqlDatabase::database(connection));
        // A failed count also stops here, so generation only writes into a database where goods
        // could be read and held no rows.
        if (!q.exec(QStringLiteral("SELECT count(*) FROM goods")) || !q.next() || q.value(0).toLongLong() != 0) {
            *error = QStringLiteral("the database already holds goods");
            q.finish();
            QSqlDatabase::database(connection).close();
            QSqlDatabase::removeDatabase(connection);
            return false;
        }
        q.finish();
        QSqlDatabase::database(connection).close();
    }
    QSqlDatabase::removeDatabase(connection);

    // The whole pharmacy is built in memory before any row is written.
    Generator gen(options);
    gen.build();
    if (!options.quiet)
        std::fprintf(stderr, "datagen: %zu tickets with %zu lines made in %.1f s; writing\n", gen.ticketCount(),
                     gen.lineCount(), timer.elapsed() / 1000.0);

    std::unique_ptr<Raw::Connection> raw;
    const bool sqlite = settings.isEmbedded();
    if (sqlite) {
        auto c = std::make_unique<Raw::SqliteConnection>();
        const QString file = DatabaseConnector(dataDir, {}).embeddedFile(settings.database);
        if (!c->open(file)) {
            *error = QString::fromStdString(c->error());
            return false;
        }
        // The load is one transaction; the file is made durable once at the end.
        c->exec("PRAGMA synchronous=OFF");
        // A negative cache_size is in KiB in SQLite, which makes this 256 MiB for this connection.
        c->exec("PRAGMA cache_size=-262144");
        raw = std::move(c);
    } else {
        auto c = std::make_unique<Raw::PgConnection>();
        if (!c->open(settings.server, settings.database.trimmed(), settings.user)) {
            *error = QString::fromStdString(c->error());
            return false;
        }
        // These settings apply to this session only, for the duration of the load.
        c->exec("SET synchronous_commit TO off");
        c->exec("SET maintenance_work_mem TO '256MB'");
        raw = std::move(c);
    }
    // BEGIN IMMEDIATE takes SQLite's write lock at the start instead of at the first insert.
    if (!raw->exec(sqlite ? "BEGIN IMMEDIATE" : "BEGIN")) {
        *error = QString::fromStdString(raw->error());
        return false;
    }
    // write has already set the error. The rollback leaves none of the tables partly filled.
    if (!gen.write(*raw, error)) {
        raw->exec("ROLLBACK");
        return false;
    }
    if (!raw->exec("COMMIT")) {
        *error = QString::fromStdString(raw->error());
        return false;
    }
    if (!options.quiet)
        std::fprintf(stderr, "datagen: written after %.1f s; finishing\n", timer.elapsed() / 1000.0);
    if (sqlite) {
        // Full sync is restored, and the WAL is checkpointed into the main file and truncated.
        raw->exec("PRAGMA synchronous=FULL");
        raw->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } else {
        // Identity columns continue after the ids given here; statistics as autovacuum would
        // have gathered them on a database that grew over years.
        for (const char *t : {"goods|f_spid", "singprof|f_id", "client|f_ksid"}) {
            const QStringList p = QString::fromLatin1(t).split(u'|');
            const std::string sql = QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                                   "(SELECT COALESCE(max(%2), 0) + 1 FROM %1), false)")
                                        .arg(p[0], p[1])
                                        .toStdString();
            if (!raw->exec(sql)) {
                *error = QString::fromStdString(raw->error());
                return false;
            }
        }
        raw->exec("VACUUM ANALYZE");
    }
    if (summary) {
        summary->goods = int(gen.goods().size());
        // Stock rows and members come from the options; goods, tickets and lines are counted from
        // what the generator built.
        summary->stockRows = options.stockRows;
        summary->members = options.members;
        summary->tickets = int(gen.ticketCount());
        summary->lines = qint64(gen.lineCount());
        summary->seconds = timer.elapsed() / 1000.0;
    }
    return true;
}

} // namespace DataGen
