/*
 * Writes demonstration and bulk test goods, barcodes and sales through a connection. Each function
 * opens a one-row query per table, appends and posts one row per record, and commits one
 * transaction only after the last row is posted, so a throwing write leaves the commit unreached.
 * FillDemoGoods expands a fixed article list into sized variants plus weighed goods.
 * GenerateGoods, GenerateExtraBarcodes and GenerateSales share the key form "G" plus seven digits,
 * so barcodes and sales refer to goods made by GenerateGoods with the same count.
 */
#include "demo_data.h"

#include <random>
#include <string>
#include <vector>

#include "common/money.h"
#include "common/number_text.h"
#include "data/query.h"
#include "ticket_core/ticket_number.h"
#include "data/transaction.h"

namespace pos::tools {
namespace {

// One catalogue entry: cost and price are decimal text that ToMoney turns into Money when the
// goods are written.
struct Article {
    const char* name;
    const char* unit;
    const char* cost;
    const char* price;
};

// Base articles; each is offered in several sizes or flavours below.
const Article kArticles[] = {
    {"可口可乐", "瓶", "1.80", "2.50"}, {"百事可乐", "瓶", "1.75", "2.50"},
    {"雪碧", "瓶", "1.80", "2.50"},     {"矿泉水", "瓶", "0.80", "1.50"},
    {"绿茶饮料", "瓶", "2.10", "3.00"}, {"冰红茶", "瓶", "2.10", "3.00"},
    {"橙汁", "盒", "3.20", "4.50"},     {"纯牛奶", "盒", "2.40", "3.20"},
    {"酸奶", "杯", "3.00", "4.20"},     {"豆浆粉", "袋", "9.50", "12.80"},
    {"方便面", "袋", "1.90", "2.80"},   {"挂面", "包", "3.60", "4.90"},
    {"大米", "袋", "38.00", "49.90"},   {"面粉", "袋", "21.00", "27.50"},
    {"食用油", "桶", "52.00", "65.80"}, {"酱油", "瓶", "5.20", "7.50"},
    {"香醋", "瓶", "4.30", "6.20"},     {"食盐", "包", "1.10", "1.80"},
    {"白砂糖", "袋", "4.80", "6.50"},   {"鸡精", "袋", "5.50", "7.90"},
    {"饼干", "盒", "6.80", "9.90"},     {"薯片", "袋", "4.50", "6.50"},
    {"巧克力", "块", "7.20", "10.50"},  {"口香糖", "盒", "5.00", "7.00"},
    {"瓜子", "袋", "6.00", "8.80"},     {"花生", "袋", "7.50", "10.80"},
    {"牙膏", "支", "8.50", "12.90"},    {"牙刷", "支", "3.20", "5.50"},
    {"洗发水", "瓶", "22.00", "32.80"}, {"沐浴露", "瓶", "19.00", "28.50"},
    {"香皂", "块", "2.60", "3.90"},     {"洗衣粉", "袋", "9.80", "13.90"},
    {"洗洁精", "瓶", "5.90", "8.50"},   {"卫生纸", "提", "18.00", "25.90"},
    {"纸巾", "包", "1.20", "2.00"},     {"电池", "节", "1.50", "2.50"},
    {"啤酒", "罐", "2.80", "4.00"},     {"白酒", "瓶", "35.00", "49.00"},
    {"火腿肠", "根", "0.90", "1.50"},   {"午餐肉", "罐", "9.00", "12.80"},
};
// Nine variants, and every article takes each one, so the 40 articles give 360 goods; the
// variant's position also sets its size multiplier.
const char* const kVariants[] = {"小装",   "中装", "大装",   "家庭装", "特惠装",
                                 "礼盒装", "原味", "清爽型", "经典款"};

// Weighed goods: the key is "99" and five digits, the unit a kilogram.
const Article kWeighed[] = {
    {"猪肉", "公斤", "22.00", "28.00"},   {"牛肉", "公斤", "62.00", "78.00"},
    {"鸡蛋", "公斤", "8.60", "11.20"},    {"苹果", "公斤", "6.40", "9.80"},
    {"香蕉", "公斤", "4.20", "6.60"},     {"西红柿", "公斤", "3.80", "5.60"},
    {"黄瓜", "公斤", "3.10", "4.80"},     {"土豆", "公斤", "2.00", "3.20"},
    {"散装大米", "公斤", "4.60", "6.00"}, {"带鱼", "公斤", "26.00", "34.00"},
};

// Appends the check digit to a 12-digit body: "692000000000" weighs 6·1 + 9·3 + 2·1 = 35, giving
// check 5 and "6920000000005".
std::string Ean13(const std::string& twelve) {
    return twelve + Ean13CheckDigit(twelve.c_str());
}

// Zero-pads on the left up to width; a longer number is returned whole, so Digits(42, 5) is
// "00042" and Digits(123456, 5) stays "123456".
std::string Digits(long long value, int width) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    return s;
}

struct GoodsWriter {
    explicit GoodsWriter(data::Connection& c) : goods(c), barcodes(c) {
        // A one-row select gives a dataset with the table's columns that new rows can be appended
        // to; both queries live as long as the writer.
        goods.SetSql("select top 1 * from Goods");
        goods.Open();
        barcodes.SetSql("select top 1 * from GoodsIDList");
        barcodes.Open();
    }
    void Add(const std::string& id, const std::string& code, const std::string& name,
             const std::string& unit, Money cost, Money price) {
        goods.Append();
        goods.SetField("GoodsID", id);
        goods.SetField("Code", code);
        goods.SetField("GdsName", name);
        goods.SetField("Unit", unit);
        // Price takes the cost and Price1 the selling price.
        goods.SetField("Price", cost);
        goods.SetField("Price1", price);
        goods.Post();
    }
    void AddBarcode(const std::string& barcode, const std::string& id) {
        barcodes.Append();
        barcodes.SetField("GoodsBarID", barcode);
        barcodes.SetField("GoodsID", id);
        barcodes.SetField("Type", 0);
        barcodes.SetField("Optime", DateTime::Now().DateOnly());
        barcodes.Post();
    }
    data::Query goods;
    data::Query barcodes;
};

}  // namespace

// Weights the twelve digits 1, 3, 1, 3 … from the left and takes what is missing to the next
// multiple of ten; the outer % 10 makes a sum ending in 0 give 0, not 10. For "000000000001" the
// sum is 3 and the check 7.
char Ean13CheckDigit(const char* d) {
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (d[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Goods ids run from 100001 in step with serial, each with a "6901234" barcode; every seventh
// serial also gets a "6909876" barcode, 51 of them for 360 serials. The count covers goods rows
// only, 370 with the ten weighed goods.
int FillDemoGoods(data::Connection& connection) {
    data::Transaction transaction(connection);
    GoodsWriter writer(connection);
    int count = 0;
    int serial = 0;
    for (const auto& article : kArticles) {
        for (const char* variant : kVariants) {
            ++serial;
            std::string id = Digits(100000 + serial, 6);
            std::string code = Ean13("6901234" + Digits(serial, 5));
            Money cost = ToMoney(article.cost);
            Money price = ToMoney(article.price);
            // Larger packs cost more: 1x, 1.5x, 2x ... of the base price.
            std::int64_t step = (serial - 1) % 9;
            // With nine variants, step is the variant's position, so price "2.50" at step 3
            // becomes 2.50 × 5 / 2 = 6.25.
            cost = cost.Times(std::int64_t{2 + step}).DividedBy(2);
            price = price.Times(std::int64_t{2 + step}).DividedBy(2);
            writer.Add(id, code, std::string(article.name) + " " + variant, article.unit, cost,
                       price);
            ++count;
            if (serial % 7 == 0)
                writer.AddBarcode(Ean13("6909876" + Digits(serial, 5)), id);
        }
    }
    // One article sold under three more barcodes (a supplier's, a promotion's, an old one).
    writer.AddBarcode(Ean13("692000000000"), "100001");
    writer.AddBarcode(Ean13("480000000001"), "100001");
    writer.AddBarcode(Ean13("200000000001"), "100001");
    int weighed = 0;
    for (const auto& article : kWeighed) {
        ++weighed;
        // Weighed goods get ids 9900001 to 9900010 and use the id as code, with no check digit.
        std::string id = "99" + Digits(weighed, 5);
        writer.Add(id, id, article.name, article.unit, ToMoney(article.cost),
                   ToMoney(article.price));
        ++count;
    }
    transaction.Commit();
    return count;
}

// mt19937 is fully set by its seed, so one seed gives the same goods every run; goods i gets a
// price of 50 to 20000 times 100 units and a cost of seven tenths of it.
void GenerateGoods(data::Connection& connection, int count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> cents(50, 20000);
    data::Transaction transaction(connection);
    GoodsWriter writer(connection);
    for (int i = 1; i <= count; ++i) {
        std::string id = "G" + Digits(i, 7);
        std::string code = Ean13("69" + Digits(i, 10));
        Money price = Money::FromUnits(cents(random) * 100LL);
        Money cost = price.Times(std::int64_t{7}).DividedBy(10);
        // Names cycle through kArticles by i modulo 40 with i appended: i = 40 takes the first
        // entry.
        const auto& article = kArticles[static_cast<std::size_t>(i) % std::size(kArticles)];
        writer.Add(id, code, std::string(article.name) + " " + std::to_string(i), article.unit,
                   cost, price);
        if (i % 3 == 0)
            writer.AddBarcode(Ean13("68" + Digits(i, 10)), id);
    }
    transaction.Commit();
}

void GenerateExtraBarcodes(data::Connection& connection, int count, int goodsCount) {
    data::Transaction transaction(connection);
    GoodsWriter writer(connection);
    for (int i = 1; i <= count; ++i) {
        // Barcode i goes to goods (i − 1) mod goodsCount + 1, so with goodsCount 1000 barcode 1001
        // returns to G0000001.
        writer.AddBarcode(Ean13("67" + Digits(i, 10)), "G" + Digits((i - 1) % goodsCount + 1, 7));
    }
    transaction.Commit();
}

// Lines of a ticket go to tick before its header goes to maintick, since the header total is their
// sum; the counter grows once per ticket across all days.
void GenerateSales(data::Connection& connection, DateTime firstDay, int days, int ticketsPerDay,
                   int goodsCount, std::int64_t firstCounter, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> lines(1, 8);
    std::uniform_int_distribution<int> article(1, goodsCount);
    std::uniform_int_distribution<int> quantity(1, 5);
    std::uniform_int_distribution<int> cents(50, 20000);
    data::Transaction transaction(connection);
    data::Query header(connection);
    header.SetSql("select top 1 * from maintick");
    header.Open();
    data::Query line(connection);
    line.SetSql("select top 1 * from tick");
    line.Open();
    std::int64_t counter = firstCounter;
    for (int day = 0; day < days; ++day) {
        DateTime date = firstDay.DateOnly().AddDays(day);
        for (int t = 0; t < ticketsPerDay; ++t, ++counter) {
            std::string number = FormatTicketNumber("", counter);
            // Tickets spread evenly over twelve hours from 08:00: with four a day they fall at
            // 08:00, 11:00, 14:00 and 17:00.
            DateTime at = date.AddSeconds(8 * 3600 + (t * 12 * 3600) / std::max(1, ticketsPerDay));
            Money total;
            int n = lines(random);
            for (int k = 1; k <= n; ++k) {
                int g = article(random);
                // The price is drawn anew for each line, so only the "G" code ties a line to a
                // generated goods row, not its name or price.
                Money price = Money::FromUnits(cents(random) * 100LL);
                double q = quantity(random);
                Money amount = price.Times(q);
                total += amount;
                line.Append();
                line.SetField("发票编号", number);
                line.SetField("序号", std::to_string(k));
                line.SetField("商品编码", "G" + Digits(g, 7));
                line.SetField("品名", "商品" + std::to_string(g));
                line.SetField("单位", "个");
                line.SetField("单价", price);
                line.SetField("数量", q);
                line.SetField("金额", amount);
                // Profit is booked as 30 percent of the line amount.
                line.SetField("利润", price.Times(q * 0.3));
                line.Post();
            }
            header.Append();
            header.SetField("发票编号", number);
            header.SetField("应收", total);
            header.SetField("实收", total);
            header.SetField("找零", Money());
            header.SetField("日期", at);
            header.SetField("发票标识", "");
            header.SetField("条形码", "");
            header.SetField("发票代码", "");
            header.Post();
        }
    }
    transaction.Commit();
}

}  // namespace pos::tools
