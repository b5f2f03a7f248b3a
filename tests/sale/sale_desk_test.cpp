// The sale entry without its window: codes to lines, the pending line, the
// total, and the bytes that reach the printer.
#include "sale/sale_desk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/number_text.h"
#include "data/query.h"
#include "platform/printer_device.h"
#include "platform/receipt_layout.h"
#include "support/station_folder_fixture.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

// Records what the desk asks of its windows. ChooseGoods counts each call and returns whatever the
// test put in choice, so an unset choice acts as a goods query that picked nothing. CloseStation
// only counts.
struct Windows : SaleDeskWindows {
    std::optional<std::string> choice;
    int goodsQueries = 0;
    int closes = 0;
    std::optional<std::string> ChooseGoods() override {
        ++goodsQueries;
        return choice;
    }
    void CloseStation() override { ++closes; }
};

// Builds a station folder holding five goods and two extra barcodes, plus a desk wired to a
// printer and a customer display. Tests change settings after construction and later prints follow
// the new values; the instant mode test shows this when its second line prints at width 40.
class SaleDeskTest : public ::testing::Test {
protected:
    SaleDeskTest() {
        // Settlement printing is the default here, so added lines write nothing until a test
        // switches to instant printing.
        settings.PrintMode = "结算打印";
        settings.PrinterWidth = "32";
        settings.ScaleLabelFormat = "重量";
        AddGoods("G1", "6901000000001", "可口可乐", "瓶", "7.00", "10.00");
        // The weighed goods id has seven digits, the same as the first seven digits of the scale
        // labels entered below.
        AddGoods("9900001", "9900001", "猪肉", "公斤", "7.00", "10.00");
        AddGoods("P099", "P099", "口香糖", "盒", "0.50", "0.99");
        AddGoods("P025", "P025", "火柴", "盒", "0.10", "0.25");
        AddGoods("P100", "P100", "纸巾", "包", "0.50", "1.00");
        AddBarcode("690999", "G1");
        AddBarcode("SHARED", "P099");
        AddBarcode("SHARED", "P025");  // listed twice: no replacement
    }

    // Appends one row to Goods through a query opened on at most one row, which gives a dataset to
    // append to. Price takes the cost and Price1 the sale price, so G1 earns 10.00 - 7.00 = 3 per
    // unit.
    void AddGoods(const char* id, const char* code, const char* name, const char* unit,
                  const char* cost, const char* price) {
        data::Query q(folder.Goods());
        q.SetSql("select top 1 * from Goods");
        q.Open();
        q.Append();
        q.SetField("GoodsID", id);
        q.SetField("Code", code);
        q.SetField("GdsName", name);
        q.SetField("Unit", unit);
        q.SetField("Price", cost);
        q.SetField("Price1", price);
        q.Post();
    }
    // Adds a GoodsIDList row that leads an extra barcode to an existing GoodsID.
    void AddBarcode(const char* barcode, const char* id) {
        data::Query q(folder.Goods());
        q.SetSql("select top 1 * from GoodsIDList");
        q.Open();
        q.Append();
        q.SetField("GoodsBarID", barcode);
        q.SetField("GoodsID", id);
        q.Post();
    }

    // Types the text into the code field and presses Enter.
    void Enter(const std::string& code) {
        // ResolveGoodsCode reads the code field, so the field must be set first; afterwards the
        // desk may clear it, keep it or select it.
        desk.Screen().codeField = code;
        desk.ResolveGoodsCode(windows);
    }
    // Callers check the line count or have just added a line, since back() on an empty list is
    // undefined.
    const TicketLine& LastLine() { return desk.Ticket().Lines().back(); }

    test::StationFolder folder;
    StationSettings settings;
    test::TempDir devices;
    // Maps a display port number to a file under the temporary directory, so port 2 becomes ttyS2
    // there and a port with no file fails to open.
    CustomerDisplay display{[this](int port) { return devices / ("ttyS" + std::to_string(port)); }};
    ReceiptPrinter printer{settings, folder.Dir()};
    SaleDesk desk{folder.Goods(), settings, printer, display};
    Windows windows;
};

// One worked example: the settings and keys given before Enter, then the price, quantity, amount
// and profit texts that the single resulting line must show.
struct WorkedExample {
    const char* name;
    const char* format;  // the scale label format
    const char* discount;
    std::vector<std::string> entries;
    const char* unitPrice;
    const char* quantity;
    const char* amount;
    const char* profit;
};

class WorkedExamples : public SaleDeskTest, public ::testing::WithParamInterface<WorkedExample> {};

// The label format and discount are set before any entry because both are read when the line is
// made. With one line on the ticket, the total display is that line's amount after the currency
// sign.
TEST_P(WorkedExamples, PriceQuantityAndAmountOfTheLine) {
    const WorkedExample& e = GetParam();
    settings.ScaleLabelFormat = e.format;
    desk.ApplyInput(InputQuestion::Discount, e.discount);
    for (const auto& entry : e.entries)
        Enter(entry);
    ASSERT_EQ(desk.Ticket().LineCount(), 1);
    EXPECT_EQ(LastLine().unitPrice, e.unitPrice);
    EXPECT_EQ(LastLine().quantity, e.quantity);
    EXPECT_EQ(LastLine().amount, e.amount);
    EXPECT_EQ(desk.Ticket().LineProfits().back(), e.profit);
    EXPECT_EQ(desk.Screen().totalDisplay, std::string("￥") + e.amount);
}

// Sale price 10.00, cost 7.00, no manual price. The label is 9900001, 01234, 5.
INSTANTIATE_TEST_SUITE_P(
    SalePrice10Cost7, WorkedExamples,
    ::testing::Values(
        WorkedExample{"Code", "重量", "100", {"6901000000001"}, "￥10.00", "1", "10.00", "3"},
        WorkedExample{"Discount85", "重量", "85", {"6901000000001"}, "￥8.50", "1", "8.50", "3"},
        WorkedExample{
            "QuantityThree", "重量", "100", {"3", "6901000000001"}, "￥10.00", "3", "30.00", "9"},
        WorkedExample{
            "WeightLabel", "重量", "100", {"9900001012345"}, "￥10.00", "1.234", "12.34", "3"},
        WorkedExample{"PriceLabel", "总价", "100", {"9900001012345"}, "￥12.34", "1", "12.34", "3"},
        WorkedExample{
            "PriceLabelDiscount90", "总价", "90", {"9900001012345"}, "￥11.11", "1", "11.11", "3"},
        WorkedExample{"ExtraBarcode", "重量", "100", {"690999"}, "￥10.00", "1", "10.00", "3"},
        WorkedExample{
            "LabelWithoutFormat", "", "100", {"9900001012345"}, "￥10.00", "1", "10.00", "3"}),
    [](const auto& info) { return std::string(info.param.name); });

// Worked: 0.99 × 85 % = 0.8415 becomes 0.84. Next, 0.25 × 50 % = 0.125 lies exactly on a half and
// goes to the even 0.12, not 0.13. The total 0.84 + 0.12 = 0.96 shows that the rounded prices are
// what gets summed.
TEST_F(SaleDeskTest, DiscountedPricesRoundHalvesToEven) {
    desk.ApplyInput(InputQuestion::Discount, "85");
    Enter("P099");  // 0.99 x 85 % = 0.8415
    EXPECT_EQ(LastLine().unitPrice, "￥0.84");
    desk.ApplyInput(InputQuestion::Discount, "50");
    Enter("P025");  // 0.125
    EXPECT_EQ(LastLine().unitPrice, "￥0.12");
    EXPECT_EQ(desk.Ticket().TicketTotal, ToMoney("0.96"));
}

// The pending price shows 8.80 × 50 % = 4.40, yet the line charges the typed 8.80 undiscounted.
// After that line, quantity, discount and manual price all return to their defaults, so the next
// line uses the stored 10.00.
TEST_F(SaleDeskTest, AManualPriceIsNotDiscountedAndLastsOneLine) {
    desk.ApplyInput(InputQuestion::UnitPrice, "8.80");
    desk.ApplyInput(InputQuestion::Discount, "50");
    EXPECT_EQ(desk.Pending().PendingPrice, "￥4.40");  // shown discounted
    Enter("6901000000001");
    EXPECT_EQ(LastLine().unitPrice, "￥8.80");
    EXPECT_EQ(desk.Ticket().LineProfits().back(), "3");  // profit ignores the price typed
    EXPECT_EQ(desk.Pending().PendingQuantity, "1");
    EXPECT_EQ(desk.Pending().DiscountPercent, 100);
    EXPECT_TRUE(desk.Pending().ManualPrice.IsZero());
    Enter("6901000000001");
    EXPECT_EQ(LastLine().unitPrice, "￥10.00");
}

// The same rule at 10.00 and 90 %: the pending price reads 9.00 while the line charges 10.00.
TEST_F(SaleDeskTest, ManualTenThenDiscountNinetyShowsNineButCharges10) {
    desk.ApplyInput(InputQuestion::UnitPrice, "10.00");
    desk.ApplyInput(InputQuestion::Discount, "90");
    EXPECT_EQ(desk.Pending().PendingPrice, "￥9.00");
    Enter("P100");
    EXPECT_EQ(LastLine().unitPrice, "￥10.00");
}

// A typed zero price leaves the earlier manual price of 5.00 in place rather than clearing it.
TEST_F(SaleDeskTest, AZeroUnitPriceChangesNothing) {
    desk.ApplyInput(InputQuestion::UnitPrice, "5.00");
    desk.ApplyInput(InputQuestion::UnitPrice, "0.00");
    EXPECT_EQ(desk.Pending().PendingPrice, "￥5.00");
    EXPECT_EQ(desk.Pending().ManualPrice, ToMoney("5"));
}

// One short entry and what the desk must leave behind. lookedUp is checked through codeSelected,
// which a lookup that finds nothing sets, so none of these cases adds a line.
struct ShortNumber {
    const char* text;
    const char* quantityAfter;  // PendingQuantity afterwards
    const char* fieldAfter;     // the code field afterwards
    bool lookedUp;              // went on to the goods lookup
};

class ShortNumbers : public SaleDeskTest, public ::testing::WithParamInterface<ShortNumber> {};

// No case may close the station: a lone "0" does that in the next test, while "00" and "0.0" only
// set a zero quantity.
TEST_P(ShortNumbers, SetTheQuantityOrAreCodes) {
    const ShortNumber& n = GetParam();
    Enter(n.text);
    EXPECT_EQ(desk.Pending().PendingQuantity, n.quantityAfter) << n.text;
    EXPECT_EQ(desk.Screen().codeField, n.fieldAfter) << n.text;
    EXPECT_EQ(desk.Screen().codeSelected, n.lookedUp) << n.text;
    EXPECT_EQ(desk.Ticket().LineCount(), 0);
    EXPECT_EQ(windows.closes, 0);
}

// In these cases, numbers up to 999, with decimals or a sign, become the quantity with trailing
// zeros dropped ("2.50" gives 2.5). "1000" and "1234" go to the lookup as codes. "1e5" and "1001."
// read as numbers above 1000 and stay in the field with no lookup. All other text goes to the
// lookup.
INSTANTIATE_TEST_SUITE_P(
    Codes, ShortNumbers,
    ::testing::Values(ShortNumber{"3", "3", "", false}, ShortNumber{"00", "0", "", false},
                      ShortNumber{"0.0", "0", "", false}, ShortNumber{"12.75", "12.75", "", false},
                      ShortNumber{"2.50", "2.5", "", false}, ShortNumber{"-2", "-2", "", false},
                      ShortNumber{"1000", "1", "1000", true},  // four bytes: a code
                      ShortNumber{"999", "999", "", false},
                      ShortNumber{"1e5", "1", "1e5", false},  // above 1000: ignored
                      ShortNumber{"1001.", "1", "1001.", false},
                      ShortNumber{"1234", "1", "1234", true}, ShortNumber{"abc", "1", "abc", true},
                      ShortNumber{"-", "1", "-", true}, ShortNumber{".", "1", ".", true},
                      ShortNumber{"%", "1", "%", true}, ShortNumber{"_", "1", "_", true},
                      ShortNumber{"奶", "1", "奶", true}));

// A lone zero asks the windows to close the station instead of looking anything up, and the field
// is emptied.
TEST_F(SaleDeskTest, ZeroClosesTheStationAndEmptiesTheField) {
    Enter("0");
    EXPECT_EQ(windows.closes, 1);
    EXPECT_EQ(desk.Screen().codeField, "");
}

// Worked: 3 × 10.00 = 30.00 is added first. The failed lookup keeps the typed quantity 2 and
// blanks the total. The next line then adds 2 × 1.00, and the display shows 30.00 + 2.00 = 32.00.
TEST_F(SaleDeskTest, AnUnknownCodeBlanksTheTotalAndStaysSelected) {
    desk.ApplyInput(InputQuestion::Quantity, "3");
    Enter("6901000000001");
    desk.ApplyInput(InputQuestion::Quantity, "2");
    Enter("nosuchcode");
    EXPECT_EQ(desk.Screen().totalDisplay, "");
    EXPECT_EQ(desk.Screen().codeField, "nosuchcode");
    EXPECT_TRUE(desk.Screen().codeSelected);
    EXPECT_EQ(desk.Pending().PendingQuantity, "2");  // kept for the next line
    EXPECT_EQ(desk.Ticket().LineCount(), 1);
    Enter("P100");
    EXPECT_EQ(LastLine().quantity, "2");
    EXPECT_EQ(desk.Screen().totalDisplay, "￥32.00");
}

// The label has 13 digits and starts with 99, but it names goods 9900009, which is not in the
// table, so nothing is added and the total goes blank.
TEST_F(SaleDeskTest, AScaleLabelOfUnknownGoodsAddsNothing) {
    Enter("9900009012345");
    EXPECT_EQ(desk.Ticket().LineCount(), 0);
    EXPECT_EQ(desk.Screen().totalDisplay, "");
}

// Twelve or fourteen digits, or thirteen digits not starting with 99, are looked up whole. Each
// matches the goods whose GoodsID equals the code, at quantity 1.
TEST_F(SaleDeskTest, CodesThatOnlyLookLikeLabelsAreOrdinaryCodes) {
    AddGoods("990000101234", "x12", "十二位", "个", "1", "2");
    AddGoods("99000010123456", "x14", "十四位", "个", "1", "2");
    AddGoods("1900001012345", "x13", "十三位", "个", "1", "2");
    for (const char* code : {"990000101234", "99000010123456", "1900001012345"}) {
        Enter(code);
        EXPECT_EQ(LastLine().goodsId, code);
        EXPECT_EQ(LastLine().quantity, "1");
    }
}

// SHARED leads to two goods, so the lookup chooses neither and the field keeps the text.
TEST_F(SaleDeskTest, ABarcodeListedForTwoGoodsIsNotReplaced) {
    Enter("SHARED");
    EXPECT_EQ(desk.Ticket().LineCount(), 0);
    EXPECT_EQ(desk.Screen().codeField, "SHARED");
}

// Both rows carry the same Code. G1 was appended first and is the one taken.
TEST_F(SaleDeskTest, TwoMatchingRowsTakeTheFirstReturned) {
    AddGoods("X1", "6901000000001", "另一种可乐", "瓶", "1", "2");  // same barcode as G1
    Enter("6901000000001");
    EXPECT_EQ(LastLine().goodsId, "G1");
}

// With no choice set, the query returns nothing and no line is added. Once it returns P100, that
// id is resolved like a typed code.
TEST_F(SaleDeskTest, AnEmptyFieldOpensTheGoodsQuery) {
    Enter("");
    EXPECT_EQ(windows.goodsQueries, 1);
    EXPECT_EQ(desk.Ticket().LineCount(), 0);
    windows.choice = "P100";
    Enter("");
    ASSERT_EQ(desk.Ticket().LineCount(), 1);
    EXPECT_EQ(LastLine().name, "纸巾");
}

// Overlong, emoji, control-character, quote and percent or underscore codes each match no goods,
// so nothing is added and the field keeps the exact text.
TEST_F(SaleDeskTest, HostileCodesAreLookedUpAndAddNothing) {
    std::string control = "12\x01\x1b\t34";
    for (const std::string& code :
         {std::string(1000, '7'), std::string("😀"), control, std::string("' or '1'='1"),
          std::string("%"), std::string("_")}) {
        Enter(code);
        EXPECT_EQ(desk.Ticket().LineCount(), 0) << code;
        EXPECT_EQ(desk.Screen().codeField, code);
    }
}

// The width is read at each print. The first line prints at 32 with 2.5 × 10.00 = 25.00; after the
// change, the label line prints at 40 with 1.234 × 10.00 = 12.34.
TEST_F(SaleDeskTest, InstantModePrintsEachLineAsItIsAdded) {
    settings.PrintMode = "即时打印";
    desk.ApplyInput(InputQuestion::Quantity, "2.5");
    Enter("6901000000001");
    settings.PrinterWidth = "40";
    Enter("9900001012345");
    EXPECT_EQ(folder.PrinterBytes(), PrintItemLine("可口可乐", "10.00", "2.5", "25.00", "32") +
                                         PrintItemLine("猪肉", "10.00", "1.234", "12.34", "40"));
}

TEST_F(SaleDeskTest, SettlementModePrintsNothingWhileEntering) {
    Enter("6901000000001");
    EXPECT_EQ(folder.PrinterBytes(), "");
}

// The line is added before the print fails. So when the exception arrives, 3 × 10.00 = 30.00 is
// already in the total, the pending quantity is back at 1 and the field is cleared.
TEST_F(SaleDeskTest, AnUnpluggedPrinterKeepsTheLineAndResetsThePendingLine) {
    settings.PrintMode = "即时打印";
    fs::remove(folder.File("lpt1"));  // now /dev/lp0, which this machine lacks
    // The failure path cannot be exercised where a real device answers at that path.
    if (fs::exists("/dev/lp0"))
        GTEST_SKIP() << "this machine has a parallel printer";
    desk.ApplyInput(InputQuestion::Quantity, "3");
    desk.Screen().codeField = "6901000000001";
    EXPECT_THROW(desk.ResolveGoodsCode(windows), PrinterError);
    ASSERT_EQ(desk.Ticket().LineCount(), 1);
    EXPECT_EQ(desk.Ticket().TicketTotal, ToMoney("30"));
    EXPECT_EQ(desk.Screen().totalDisplay, "￥30.00");
    EXPECT_EQ(desk.Pending().PendingQuantity, "1");
    EXPECT_EQ(desk.Screen().codeField, "");
}

// A line the printer missed stays in the total, so it must reach the paper:
// before the next line, or before a deletion note.
TEST_F(SaleDeskTest, LinesThePrinterMissedArePrintedInOrderAtTheNextPrint) {
    settings.PrintMode = "即时打印";
    Enter("6901000000001");
    const std::string first = folder.PrinterBytes();
    // A directory under the printer file's name cannot be written, so each print fails while the
    // lines still join the ticket. LinesAwaitingPaper then holds the zero-based indexes 1 and 2.
    fs::rename(folder.File("lpt1"), folder.File("lpt1.off"));
    fs::create_directory(folder.File("lpt1"));  // cannot be written
    for (const char* code : {"P099", "P025"}) {
        desk.Screen().codeField = code;
        EXPECT_THROW(desk.ResolveGoodsCode(windows), PrinterError);
    }
    ASSERT_EQ(desk.Ticket().LineCount(), 3);
    EXPECT_EQ(desk.Ticket().LinesAwaitingPaper(), (std::vector<std::size_t>{1, 2}));
    fs::remove(folder.File("lpt1"));
    fs::rename(folder.File("lpt1.off"), folder.File("lpt1"));

    // The next successful print writes the two missed lines in ticket order before the new line,
    // and empties the awaiting list.
    Enter("P100");
    const std::string missed = PrintItemLine("口香糖", "0.99", "1", "0.99", "32") +
                               PrintItemLine("火柴", "0.25", "1", "0.25", "32");
    EXPECT_EQ(folder.PrinterBytes(),
              first + missed + PrintItemLine("纸巾", "1.00", "1", "1.00", "32"));
    EXPECT_TRUE(desk.Ticket().LinesAwaitingPaper().empty());

    // Missed again, then deleted: the paper shows the line before its deletion.
    fs::rename(folder.File("lpt1"), folder.File("lpt1.off"));
    fs::create_directory(folder.File("lpt1"));
    desk.Screen().codeField = "6901000000001";
    EXPECT_THROW(desk.ResolveGoodsCode(windows), PrinterError);
    fs::remove(folder.File("lpt1"));
    fs::rename(folder.File("lpt1.off"), folder.File("lpt1"));
    const std::string before = folder.PrinterBytes();
    EXPECT_TRUE(desk.DeleteLineByNumber("1"));
    EXPECT_EQ(
        folder.PrinterBytes().substr(before.size()),
        PrintItemLine("可口可乐", "10.00", "1", "10.00", "32") + DeletionNote("可口可乐", "1"));
    EXPECT_TRUE(desk.Ticket().LinesAwaitingPaper().empty());
}

// Worked: 9000000000000000 × 10.00 cannot become an amount, so the desk throws ConversionError
// before the ticket changes. Unlike a printer failure, this leaves the pending quantity as typed.
TEST_F(SaleDeskTest, ALineTooLargeForAnAmountAddsNothingAndSaysSoInChinese) {
    desk.ApplyInput(InputQuestion::Quantity, "9000000000000000");  // fits "0.###", not an amount
    desk.Screen().codeField = "6901000000001";
    try {
        desk.ResolveGoodsCode(windows);
        ADD_FAILURE() << "the line was added";
    } catch (const ConversionError& e) {
        // what() must carry the same text as kLineAmountTooLarge, compared as C strings.
        EXPECT_STREQ(e.what(), kLineAmountTooLarge);
    }
    EXPECT_EQ(desk.Ticket().LineCount(), 0);
    EXPECT_EQ(desk.Ticket().TicketTotal, Money());
    EXPECT_EQ(desk.Pending().PendingQuantity, "9000000000000000");
}

// "888" is handled as a command, not a code. The earlier line printed nothing in settlement mode,
// so the file holds only the five command bytes and the ticket keeps its single line.
TEST_F(SaleDeskTest, TheDrawerCommandSendsItsFiveBytesAndAddsNothing) {
    Enter("6901000000001");
    Enter("888");
    EXPECT_EQ(folder.PrinterBytes(), std::string("\x1b\x70\x00\x3c\xff", 5));
    EXPECT_EQ(desk.Ticket().LineCount(), 1);
    EXPECT_EQ(desk.Screen().codeField, "");
    // With the printer file removed the command fails. Unlike a failed line, the field then keeps
    // "888".
    fs::remove(folder.File("lpt1"));
    if (fs::exists("/dev/lp0"))
        return;
    desk.Screen().codeField = "888";
    EXPECT_THROW(desk.ResolveGoodsCode(windows), PrinterError);
    EXPECT_EQ(desk.Screen().codeField, "888");  // kept when the device fails
}

TEST_F(SaleDeskTest, DeletingLineTwoOfFourRenumbersAndKeepsProfitsAligned) {
    settings.PrintMode = "即时打印";
    for (const char* code : {"6901000000001", "P099", "P025", "P100"})
        Enter(code);
    std::string printed = folder.PrinterBytes();
    EXPECT_TRUE(desk.DeleteLineByNumber("2"));
    const auto& lines = desk.Ticket().Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].number + lines[1].number + lines[2].number, "123");
    EXPECT_EQ(lines[1].goodsId, "P025");
    EXPECT_EQ(desk.Ticket().LineProfits(), (std::vector<std::string>{"3", "0.15", "0.5"}));
    EXPECT_EQ(desk.Ticket().TicketTotal, ToMoney("11.25"));
    EXPECT_EQ(folder.PrinterBytes(), printed + DeletionNote("口香糖", "1"));
    // Numbers outside 1 to the line count return false and delete nothing.
    EXPECT_FALSE(desk.DeleteLineByNumber("0"));
    EXPECT_FALSE(desk.DeleteLineByNumber("4"));
    EXPECT_EQ(desk.Ticket().LineCount(), 3);
}

// Worked: 0.125 × 1.00 adds 0.125 to the total, but the amount text rounds half to even to 0.12.
// Deleting subtracts that 0.12, so 0.005 remains and shows as ￥0.00.
TEST_F(SaleDeskTest, DeletingSubtractsTheRoundedAmountText) {
    desk.ApplyInput(InputQuestion::Quantity, "0.125");
    Enter("P100");
    EXPECT_EQ(LastLine().amount, "0.12");
    EXPECT_EQ(desk.Ticket().TicketTotal, ToMoney("0.125"));
    desk.DeleteLineByNumber("1");
    EXPECT_EQ(desk.Ticket().TicketTotal, ToMoney("0.005"));
    EXPECT_EQ(desk.Screen().totalDisplay, "￥0.00");
    EXPECT_EQ(folder.PrinterBytes(), "");  // settlement mode prints no note
}

// In settlement mode, clearing writes six line feeds and the two bytes shown, with no receipt
// body. It then empties lines and profits and resets the quantity, but the discount typed after
// the sold line survives.
TEST_F(SaleDeskTest, ClearAllInSettlementModeFeedsAndResetsOnly) {
    settings.AutoCutPaper = true;
    desk.ApplyInput(InputQuestion::Discount, "80");
    desk.ApplyInput(InputQuestion::Quantity, "2");
    Enter("6901000000001");
    desk.ApplyInput(InputQuestion::Discount, "70");
    desk.ApplyInput(InputQuestion::Quantity, "5");
    desk.ClearAll("0000000000007");
    EXPECT_EQ(folder.PrinterBytes(), std::string(6, '\n') + "\x1b@");
    EXPECT_EQ(desk.Ticket().LineCount(), 0);
    EXPECT_TRUE(desk.Ticket().LineProfits().empty());
    EXPECT_EQ(desk.Screen().totalDisplay, "￥0.00");
    EXPECT_EQ(desk.Pending().PendingQuantity, "1");
    EXPECT_EQ(desk.Pending().DiscountText, "70");  // the discount stays
}

// In instant mode, clearing prints the header of the next ticket at the configured width 32.
TEST_F(SaleDeskTest, ClearAllInInstantModePrintsTheNextHeader) {
    settings.PrintMode = "即时打印";
    settings.CompanyName = "恒远超市";
    desk.ClearAll("0000000000007");
    EXPECT_EQ(folder.PrinterBytes(), PrintHeader32("恒远超市", "", ""));
}

// Port 1 has no file under the temporary directory, so opening the display fails. The line is
// still added, and the failure shows only in the status note.
TEST_F(SaleDeskTest, AMissingDisplayNeverStopsASale) {
    settings.DisplayInUse = true;
    settings.DisplayPort = 1;
    settings.DisplayBaud = 9600;
    Enter("6901000000001");
    EXPECT_EQ(desk.Ticket().LineCount(), 1);
    EXPECT_NE(desk.Screen().statusNote, "");
}

TEST_F(SaleDeskTest, EachAddedLineShowsTheNewTotalOnTheCustomerDisplay) {
    // Opens a pseudo-terminal pair and links its slave side as ttyS2 in the temporary directory,
    // where the display lambda looks for port 2. The test then reads whatever the desk wrote from
    // the master side.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    fs::path slave = ptsname(master);
    fs::create_symlink(slave, devices / "ttyS2");
    settings.DisplayInUse = true;
    settings.DisplayPort = 2;
    settings.DisplayBaud = 9600;
    Enter("6901000000001");
    Enter("P100");
    std::string received;
    char buf[256];
    pollfd p{master, POLLIN, 0};
    // Reading stops once at least 20 bytes have arrived, or when a poll waits one second with
    // nothing to read, so a silent display ends the loop instead of hanging it.
    while (received.size() < 2 * 10 && poll(&p, 1, 1000) > 0) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        received.append(buf, static_cast<std::size_t>(n));
    }
    close(master);
    // One message per added line, carrying the running totals 10.00 and then 10.00 + 1.00 = 11.00.
    EXPECT_EQ(received,
              "\x1bQA\xa3\xa4"
              "10.00\r\x1bQA\xa3\xa4"
              "11.00\r");
    EXPECT_EQ(desk.Screen().statusNote, "");
}

// ValidateInput returns the text the pending line keeps. A quantity is rounded to three decimals
// with trailing zeros dropped, or becomes 1. A discount must be a whole number from 1 to 100, or
// becomes 100. A unit price gets two decimals ("2.675" gives 2.68), or becomes 0.00. Values too
// large for the station fall back the same way.
TEST(LineInput, ValidationLeavesOnlyWhatTheLineCanTake) {
    struct Case {
        InputQuestion question;
        const char* typed;
        const char* left;
    } cases[] = {
        {InputQuestion::Quantity, "2.5", "2.5"},
        {InputQuestion::Quantity, "2.50", "2.5"},
        {InputQuestion::Quantity, "1.23456", "1.235"},
        {InputQuestion::Quantity, "abc", "1"},
        {InputQuestion::Quantity, "", "1"},
        {InputQuestion::Quantity, "-3", "-3"},
        {InputQuestion::Quantity, "0", "0"},
        {InputQuestion::Discount, "85", "85"},
        {InputQuestion::Discount, "0", "100"},
        {InputQuestion::Discount, "150", "100"},
        {InputQuestion::Discount, "", "100"},
        {InputQuestion::Discount, "8.5", "100"},
        {InputQuestion::Discount, "1", "1"},
        {InputQuestion::UnitPrice, "8.8", "8.80"},
        {InputQuestion::UnitPrice, "0", "0.00"},
        {InputQuestion::UnitPrice, "x", "0.00"},
        {InputQuestion::UnitPrice, "", "0.00"},
        {InputQuestion::UnitPrice, "2.675", "2.68"},
        // Numbers the station cannot hold are no numbers there.
        {InputQuestion::Quantity, "1e17", "1"},
        {InputQuestion::Quantity, "12345678901234567", "1"},
        {InputQuestion::Quantity, "-1e300", "1"},
        {InputQuestion::Quantity, "1e400", "1"},
        {InputQuestion::Discount, "1e17", "100"},
        {InputQuestion::Discount, "12345678901234567", "100"},
        {InputQuestion::UnitPrice, "1e17", "0.00"},
        {InputQuestion::UnitPrice, "12345678901234567", "0.00"},
        {InputQuestion::UnitPrice, "999999999999999", "0.00"},
        {InputQuestion::UnitPrice, "99999999999999", "99999999999999.00"},
    };
    // Each failure names the question's caption and the typed text, since the table mixes three
    // questions.
    for (const auto& c : cases) {
        EXPECT_EQ(ValidateInput(c.question, c.typed), c.left)
            << InputCaption(c.question) << " " << c.typed;
    }
}

}  // namespace
}  // namespace pos
