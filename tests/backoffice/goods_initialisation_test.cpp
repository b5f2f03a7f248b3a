// Rebuilding the goods file by scanning, on the demo goods: start, scan,
// finish either way, an initialisation spanning two runs, and failures of the
// replacement at each of its steps.
#include "backoffice/goods_initialisation.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "backoffice/back_office_rows.h"
#include "data/station_databases.h"
#include "support/station_folder_fixture.h"

namespace pos {
namespace {

using test::ColumnTexts;
using test::CountRows;
using Strings = std::vector<std::string>;

// Every row of a table as one text each, in key order.
Strings Rows(data::Connection& c, const std::string& table, const std::string& key) {
    // The table argument is pasted into the SQL, so it may also be a parenthesised select, as the
    // copy test uses.
    data::Query q(c);
    q.SetSql("select * from " + table + " order by " + key);
    q.Open();
    Strings rows;
    for (q.First(); !q.Eof(); q.Next()) {
        // Each field's text is followed by "|", the last field included, so an empty field still
        // shows as a position.
        std::string row;
        for (const std::string& name : q.FieldNames())
            row += q.FieldByName(name).AsText() + "|";
        rows.push_back(row);
    }
    return rows;
}

// Index names of one table, matched case-insensitively and sorted.
Strings IndexesOf(data::Connection& c, const std::string& table) {
    return ColumnTexts(c,
                       "select name from sqlite_master where type='index' and tbl_name='" + table +
                           "' collate nocase order by name",
                       "name");
}

class GoodsInitialisationTest : public ::testing::Test {
protected:
    data::Connection& Goods() { return folder.Goods(); }
    // Reads the UseTemp flag from the UTemp row of the sales database, or nullopt when there is no
    // row. Start sets it to false, and the tests store true again before finishing.
    std::optional<bool> UseTemp() {
        data::Query q(folder.Sales());
        q.SetSql("select * from UTemp");
        q.Open();
        return q.IsEmpty() ? std::nullopt : std::optional<bool>(q.FieldByName("UseTemp").AsBool());
    }
    bool Exists(const std::string& table) { return Goods().TableExists(table); }
    // Gives three goods and three extra barcodes, all of them 100001's. An ASSERT here leaves only
    // this helper, and the calling test goes on.
    void ScanThree() {
        ASSERT_EQ(init.Scan("100001").outcome, ScanOutcome::Copied);         // three extra barcodes
        ASSERT_EQ(init.Scan("6901234000023").outcome, ScanOutcome::Copied);  // 100002 by barcode
        ASSERT_EQ(init.Scan("100003").outcome, ScanOutcome::Copied);
    }

    // Declaration order matters: maintenance and init are built from folder, which must be
    // constructed first.
    test::StationFolder folder{true};
    GoodsMaintenance maintenance{folder.Goods()};
    GoodsInitialisation init{folder.Databases(), maintenance};
};

TEST(ScanKeyTest, AScaleLabelIsLookedUpByItsGoodsKey) {
    // A 13-character label starting with 99 is looked up by its first seven characters:
    // 9900001012345 gives 9900001. Other lengths and other prefixes are kept whole.
    EXPECT_EQ(ScanKey("9900001012345"), "9900001");
    EXPECT_EQ(ScanKey("990000101234"), "990000101234");      // 12 characters
    EXPECT_EQ(ScanKey("99000010123456"), "99000010123456");  // 14 characters
    EXPECT_EQ(ScanKey("6901234000016"), "6901234000016");
}

TEST_F(GoodsInitialisationTest, StartMarksTheInitialisationAndMakesEmptyWorkingTables) {
    EXPECT_EQ(init.StoredUseTemp(), std::optional<bool>(true));
    init.Start();
    EXPECT_EQ(UseTemp(), std::optional<bool>(false));
    EXPECT_EQ(init.StoredUseTemp(), std::optional<bool>(false));
    ASSERT_TRUE(Exists("TempGoods"));
    ASSERT_TRUE(Exists("TempGoodsList"));
    EXPECT_EQ(CountRows(Goods(), "TempGoods"), 0);
    EXPECT_EQ(CountRows(Goods(), "TempGoodsList"), 0);
    // Column names with their declared types, so the working tables must mirror Goods and
    // GoodsIDList column for column.
    auto names = [&](const std::string& table) {
        Strings n;
        for (const auto& c : Goods().Columns(table))
            n.push_back(c.name + " " + c.declaredType);
        return n;
    };
    EXPECT_EQ(names("TempGoods"), names("Goods"));
    EXPECT_EQ(names("TempGoodsList"), names("GoodsIDList"));
}

TEST_F(GoodsInitialisationTest, ScanFindsByMainBarcodeNumberOrScaleLabelOnly) {
    init.Start();
    struct Case {
        const char* scanned;
        ScanOutcome outcome;
        const char* goodsId;
    };
    // The cases run in order on the same working tables, so the last two see items copied by the
    // earlier ones. 9900003099999 reduces to 9900003, which is already there.
    const Case cases[] = {
        {"100005", ScanOutcome::Copied, "100005"},
        {"6901234000061", ScanOutcome::Copied, "100006"},   // main barcode
        {"9900003012345", ScanOutcome::Copied, "9900003"},  // scale label
        {"990000301234", ScanOutcome::NotFound, ""},        // 12 characters: looked up whole
        {"6909876000074", ScanOutcome::NotFound, ""},       // an extra barcode of 100007
        {"100005", ScanOutcome::AlreadyCopied, "100005"},
        {"9900003099999", ScanOutcome::AlreadyCopied, "9900003"},
    };
    for (const Case& c : cases) {
        ScanResult r = init.Scan(c.scanned);
        EXPECT_EQ(r.outcome, c.outcome) << c.scanned;
        EXPECT_EQ(r.shown.goodsId, c.goodsId) << c.scanned;
    }
    EXPECT_EQ(ColumnTexts(Goods(), "select * from TempGoods order by GoodsID", "GoodsID"),
              (Strings{"100005", "100006", "9900003"}));
}

TEST_F(GoodsInitialisationTest, ScanShowsTheItemAndCopiesItWithAllItsBarcodes) {
    init.Start();
    ScanResult r = init.Scan("100001");
    ASSERT_EQ(r.outcome, ScanOutcome::Copied);
    EXPECT_EQ(r.shown.goodsId, "100001");
    EXPECT_FALSE(r.shown.barcode1.empty());
    EXPECT_FALSE(r.shown.barcode2.empty());
    // Compares the copied rows with the source rows of 100001, field by field.
    EXPECT_EQ(Rows(Goods(), "TempGoods", "GoodsID"),
              Rows(Goods(), "(select * from Goods where GoodsID='100001')", "GoodsID"));
    EXPECT_EQ(Rows(Goods(), "TempGoodsList", "GoodsBarID"),
              Rows(Goods(), "(select * from GoodsIDList where GoodsID='100001')", "GoodsBarID"));
    EXPECT_EQ(CountRows(Goods(), "TempGoodsList"), 3);
}

TEST_F(GoodsInitialisationTest, ACopyThatFailsMidwayLeavesNoHalfItem) {
    init.Start();
    // The trigger aborts every insert into TempGoodsList. The goods row copied just before must be
    // undone as well, so TempGoods stays empty, and the same scan later copies afresh rather than
    // reporting AlreadyCopied.
    test::ExecSql(Goods(),
                  "create trigger fail_list before insert on TempGoodsList "
                  "begin select raise(abort, 'disk full'); end");
    EXPECT_ANY_THROW(init.Scan("100001"));
    EXPECT_EQ(CountRows(Goods(), "TempGoods"), 0);
    test::ExecSql(Goods(), "drop trigger fail_list");
    EXPECT_EQ(init.Scan("100001").outcome, ScanOutcome::Copied);
    EXPECT_EQ(CountRows(Goods(), "TempGoodsList"), 3);
}

TEST_F(GoodsInitialisationTest, FinishWithReplacementKeepsExactlyTheGoodsScanned) {
    init.Start();
    ScanThree();
    const Strings scannedGoods = Rows(Goods(), "TempGoods", "GoodsID");
    const Strings scannedBarcodes = Rows(Goods(), "TempGoodsList", "GoodsBarID");
    // Each finishing test stores true before Finish, as here.
    init.StoreUseTemp(true);
    init.Finish(true);

    EXPECT_EQ(CountRows(Goods(), "Goods"), 3);
    EXPECT_EQ(CountRows(Goods(), "GoodsIDList"), 3);
    EXPECT_EQ(Rows(Goods(), "Goods", "GoodsID"), scannedGoods);
    EXPECT_EQ(Rows(Goods(), "GoodsIDList", "GoodsBarID"), scannedBarcodes);
    EXPECT_FALSE(Exists("TempGoods"));
    EXPECT_FALSE(Exists("TempGoodsList"));
    EXPECT_EQ(UseTemp(), std::optional<bool>(true));
    EXPECT_EQ(IndexesOf(Goods(), "Goods"), (Strings{"ix_goods_code", "ix_goods_goodsid"}));
    EXPECT_EQ(IndexesOf(Goods(), "GoodsIDList"),
              (Strings{"ix_goodsidlist_goodsbarid", "ix_goodsidlist_goodsid"}));
    // Any rows maintenance held came from the replaced file, so none may remain.
    EXPECT_FALSE(maintenance.HasResults()) << "the rows found belonged to the old file";
}

TEST_F(GoodsInitialisationTest, FinishWithoutReplacementDiscardsTheScan) {
    const Strings goods = Rows(Goods(), "Goods", "GoodsID");
    const Strings barcodes = Rows(Goods(), "GoodsIDList", "GoodsBarID");
    init.Start();
    ScanThree();
    init.StoreUseTemp(true);
    init.Finish(false);
    EXPECT_EQ(Rows(Goods(), "Goods", "GoodsID"), goods);
    EXPECT_EQ(Rows(Goods(), "GoodsIDList", "GoodsBarID"), barcodes);
    EXPECT_FALSE(Exists("TempGoods"));
    EXPECT_FALSE(Exists("TempGoodsList"));
    EXPECT_EQ(UseTemp(), std::optional<bool>(true));
}

TEST_F(GoodsInitialisationTest, AnInitialisationContinuesInTheNextRun) {
    init.Start();
    ASSERT_EQ(init.Scan("100001").outcome, ScanOutcome::Copied);

    // The program ends; the next run opens the files afresh.
    data::StationDatabases again;
    // A fresh set of connections on the same folder. The under-way state comes only from the
    // stored UTemp flag and the working tables left in the goods file.
    data::OpenStationDatabases(again, folder.Dir());
    GoodsMaintenance nextMaintenance(again.goods);
    GoodsInitialisation next(again, nextMaintenance);
    EXPECT_EQ(next.StoredUseTemp(), std::optional<bool>(false));
    EXPECT_EQ(next.Scan("100001").outcome, ScanOutcome::AlreadyCopied);
    EXPECT_EQ(next.Scan("100002").outcome, ScanOutcome::Copied);
    next.StoreUseTemp(true);
    next.Finish(true);
    EXPECT_EQ(ColumnTexts(again.goods, "select * from Goods order by GoodsID", "GoodsID"),
              (Strings{"100001", "100002"}));
}

TEST_F(GoodsInitialisationTest, WithoutAUTempRowTheStateIsNotStored) {
    // With no UTemp row, Start neither writes a flag nor adds a row, yet it still makes the
    // working tables.
    test::ExecSql(folder.Sales(), "delete from UTemp");
    EXPECT_EQ(init.StoredUseTemp(), std::nullopt);
    init.Start();
    EXPECT_EQ(CountRows(folder.Sales(), "UTemp"), 0);
    EXPECT_TRUE(Exists("TempGoods"));
    // Starting again finds the working tables already there and makes nothing.
    EXPECT_ANY_THROW(init.Start());
    EXPECT_TRUE(Exists("TempGoodsList"));
}

// A start that fails must not leave the initialisation marked without its
// working tables: every later finish and scan would fail for good.
TEST_F(GoodsInitialisationTest, AStartThatFailsMarksNothingAndMakesNothing) {
    struct Case {
        const char* cause;
        const char* breakIt;
        const char* mendIt;
    } cases[] = {
        {"goods file read-only", "pragma query_only=1", "pragma query_only=0"},
        {"Goods missing", "alter table Goods rename to GoodsAside",
         "alter table GoodsAside rename to Goods"},
    };
    // Each case breaks the goods file, expects Start to throw, mends the file, and then checks
    // that the flag is still true and that no working table was left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        test::ExecSql(Goods(), c.breakIt);
        // Called after every schema change made by raw SQL, here and in the fault test.
        Goods().SchemaChanged();
        EXPECT_ANY_THROW(init.Start());
        test::ExecSql(Goods(), c.mendIt);
        Goods().SchemaChanged();
        EXPECT_EQ(UseTemp(), std::optional<bool>(true));
        EXPECT_FALSE(Exists("TempGoods"));
        EXPECT_FALSE(Exists("TempGoodsList"));
    }
    // After both failures, a normal start, scan and finish still work.
    init.Start();
    ScanThree();
    init.StoreUseTemp(true);
    EXPECT_TRUE(init.Finish(true));
    EXPECT_EQ(CountRows(Goods(), "Goods"), 3);
}

// As a start that failed before this was mended left it: marked under way,
// no working tables. Finishing ends it and keeps the goods file.
TEST_F(GoodsInitialisationTest, AnInitialisationMarkedWithoutItsTablesFinishesAndKeepsTheGoods) {
    const Strings goods = Rows(Goods(), "Goods", "GoodsID");
    // false marks the initialisation under way without any working tables; true is the usual step
    // before Finish. Finish then returns false and keeps the goods file.
    init.StoreUseTemp(false);
    init.StoreUseTemp(true);
    EXPECT_FALSE(init.Finish(true));
    EXPECT_EQ(Rows(Goods(), "Goods", "GoodsID"), goods);
    EXPECT_EQ(UseTemp(), std::optional<bool>(true));
    init.Start();  // and the next one works
    ScanThree();
    init.StoreUseTemp(true);
    EXPECT_TRUE(init.Finish(true));
    EXPECT_EQ(CountRows(Goods(), "Goods"), 3);
}

// Fails one kind of statement on one table, as a full disk or a broken file
// would, by refusing it when it is prepared.
struct Refusal {
    // A SQLite authorizer action code, and the table it is refused on, matched case-folded.
    int action;
    const char* table;
};

// SQLite authorizer callback. For SQLITE_CREATE_INDEX the table name is the fourth argument; for
// the table actions used here it is the third. SQLITE_DENY makes the statement fail when it is
// prepared.
int Refuse(void* data, int action, const char* a1, const char* a2, const char*, const char*) {
    const auto* refusal = static_cast<const Refusal*>(data);
    const char* table = action == SQLITE_CREATE_INDEX ? a2 : a1;
    if (action == refusal->action && table != nullptr &&
        data::FoldCase(table) == data::FoldCase(refusal->table)) {
        return SQLITE_DENY;
    }
    return SQLITE_OK;
}

struct ReplacementFault {
    const char* step;
    Refusal refusal;
};

// Lets gtest print the step name instead of raw bytes.
void PrintTo(const ReplacementFault& fault, std::ostream* os) {
    *os << fault.step;
}

class ReplacementFaultTest : public GoodsInitialisationTest,
                             public ::testing::WithParamInterface<ReplacementFault> {};

TEST_P(ReplacementFaultTest, LeavesTheOldGoodsFileWholeAndTheScanToFinishAgain) {
    const Strings goods = Rows(Goods(), "Goods", "GoodsID");
    const Strings barcodes = Rows(Goods(), "GoodsIDList", "GoodsBarID");
    init.Start();
    ScanThree();
    init.StoreUseTemp(true);

    Refusal refusal = GetParam().refusal;
    sqlite3_set_authorizer(Goods().Handle(), Refuse, &refusal);
    EXPECT_ANY_THROW(init.Finish(true));
    sqlite3_set_authorizer(Goods().Handle(), nullptr, nullptr);
    Goods().SchemaChanged();

    EXPECT_EQ(Rows(Goods(), "Goods", "GoodsID"), goods);
    EXPECT_EQ(Rows(Goods(), "GoodsIDList", "GoodsBarID"), barcodes);
    EXPECT_EQ(IndexesOf(Goods(), "Goods").size(), 2u);
    EXPECT_EQ(IndexesOf(Goods(), "GoodsIDList").size(), 2u);
    EXPECT_EQ(CountRows(Goods(), "TempGoods"), 3);
    EXPECT_EQ(CountRows(Goods(), "TempGoodsList"), 3);
    // After the failure, the old goods and indexes are whole, the working tables keep the scan,
    // and the flag is false again. Storing true and finishing once more then succeeds.
    EXPECT_EQ(UseTemp(), std::optional<bool>(false)) << "the initialisation is under way again";

    init.StoreUseTemp(true);
    init.Finish(true);
    EXPECT_EQ(CountRows(Goods(), "Goods"), 3);
    EXPECT_EQ(CountRows(Goods(), "GoodsIDList"), 3);
}

// One test per replacement step. Each test is named after its step text, so each step must be a
// valid test name.
INSTANTIATE_TEST_SUITE_P(
    EachStep, ReplacementFaultTest,
    ::testing::Values(ReplacementFault{"DropGoodsIDList", {SQLITE_DROP_TABLE, "GoodsIDList"}},
                      ReplacementFault{"CreateGoods", {SQLITE_CREATE_TABLE, "Goods"}},
                      ReplacementFault{"CopyGoodsIDList", {SQLITE_INSERT, "GoodsIDList"}},
                      ReplacementFault{"IndexGoodsIDList", {SQLITE_CREATE_INDEX, "GoodsIDList"}},
                      ReplacementFault{"DropTempGoodsList", {SQLITE_DROP_TABLE, "TempGoodsList"}}),
    [](const auto& info) { return std::string(info.param.step); });

}  // namespace
}  // namespace pos
