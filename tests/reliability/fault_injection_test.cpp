// Faults from outside the program: a printer that goes away before or during a
// receipt, a sales file that cannot grow, a settings file that cannot be
// written. Each is reported, and nothing is stored by half.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/sales_purge.h"
#include "backoffice/goods_maintenance.h"
#include "backoffice/reports.h"
#include "checkout/settlement.h"
#include "common/money.h"
#include "data/database_error.h"
#include "data/ini_file.h"
#include "data/query.h"
#include "data/station_settings.h"
#include "ticket_core/ticket_number.h"
#include "demo_data.h"
#include "platform/printer_device.h"
#include "platform/receipt_layout.h"
#include "sale/sale_desk.h"
#include "support/full_disk.h"
#include "support/harness_report.h"
#include "support/station_folder_fixture.h"
#include "support/vanishing_queue.h"
#include "support/write_refusal.h"
#include "tickets/held_tickets.h"
#include "tickets/ticket_browser.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

struct NoWindows : SaleDeskWindows {
    std::optional<std::string> ChooseGoods() override { return std::nullopt; }
    void CloseStation() override {}
};

class FaultTest : public ::testing::Test {
protected:
    FaultTest() {
        GoodsMaintenance maintenance(folder.Goods());
        maintenance.Add({"可口可乐", "A", "A", "", "", "瓶", "1.80", "2.50"}, now);
        maintenance.Add({"牛奶", "B", "B", "", "", "盒", "10.00", "12.50"}, now);
        settings.PrintMode = std::string(kPrintAtSettlement);
        settings.CompanyName = "恒远超市";
        number = *LoadNextTicketNumber(folder.Sales());
        desk.Screen().ticketNumber = number.Text();
    }
    // A long ticket: its receipt is several pages of a pipe, its rows several
    // pages of the file.
    void LongTicket(int lines = 200) {
        for (int i = 0; i < lines; ++i) {
            desk.Screen().codeField = i % 2 == 0 ? "A" : "B";
            desk.ResolveGoodsCode(windows);
        }
        ASSERT_EQ(desk.Ticket().LineCount(), lines);
    }
    SettlementResult Settle() {
        texts = {desk.Ticket().TicketTotal.Format00(), "5000", "0"};
        return SettleTicket(folder.Sales(), settings, printer, desk, number, texts, now);
    }
    int Count(const std::string& sql) {
        data::Query q(folder.Sales());
        q.SetSql(sql);
        q.Open();
        return q.RecordCount();
    }
    std::int64_t StoredCounter() { return LoadNextTicketNumber(folder.Sales())->counter - 1; }
    // What a fault left stored must be all of a change or none of it; anything
    // between is a partial write, counted for the harness figures.
    void ExpectStoredWhole(bool whole, const char* what) {
        EXPECT_TRUE(whole) << what;
        if (!whole)
            ++partialWrites_;
    }
    void TearDown() override { test::ReportFaultCase(partialWrites_); }
    void ExpectNothingSettled(std::int64_t counterBefore) {
        const int headers = Count("select * from maintick");
        const int lines = Count("select * from tick");
        const std::int64_t counter = StoredCounter();
        EXPECT_EQ(headers, 0);
        EXPECT_EQ(lines, 0);
        EXPECT_EQ(counter, counterBefore);
        ExpectStoredWhole(headers == 0 && lines == 0 && counter == counterBefore,
                          "a settlement was stored in part");
    }
    void ExpectTicketKept(const std::string& shownNumber, int lines) {
        EXPECT_EQ(desk.Ticket().LineCount(), lines);
        EXPECT_EQ(desk.Screen().ticketNumber, shownNumber);
    }

    DateTime now = DateTime::FromCivil(2026, 4, 1, 9, 30, 15);
    test::StationFolder folder;
    StationSettings settings;
    CustomerDisplay display;
    ReceiptPrinter printer{settings, folder.Dir()};
    SaleDesk desk{folder.Goods(), settings, printer, display};
    NoWindows windows;
    TicketNumber number;
    PaymentTexts texts;
    int partialWrites_ = 0;
};

// --- The printer going away --------------------------------------------------

struct GonePrinter {
    const char* name;
    void (*replace)(const fs::path& lpt1);
};

class PrinterGoneBeforeTheBurst : public FaultTest,
                                  public ::testing::WithParamInterface<GonePrinter> {};

TEST_P(PrinterGoneBeforeTheBurst, TheErrorEscapesAndNothingIsStored) {
    LongTicket(3);
    const std::string shown = desk.Screen().ticketNumber;
    const std::int64_t counter = StoredCounter();
    fs::remove(folder.File("lpt1"));
    GetParam().replace(folder.File("lpt1"));
    EXPECT_THROW(Settle(), PrinterError) << GetParam().name;
    ExpectNothingSettled(counter);
    ExpectTicketKept(shown, 3);

    // Plugged in again, the same ticket settles once.
    fs::remove_all(folder.File("lpt1"));
    std::ofstream(folder.File("lpt1")).flush();
    EXPECT_EQ(Settle(), SettlementResult::Settled);
    EXPECT_EQ(Count("select * from maintick"), 1);
    EXPECT_EQ(Count("select * from tick"), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, PrinterGoneBeforeTheBurst,
    ::testing::Values(
        GonePrinter{"QueueWithoutReader",
                    [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        GonePrinter{"Directory", [](const fs::path& p) { fs::create_directory(p); }},
        GonePrinter{"LinkToAnUnpluggedDevice",
                    [](const fs::path& p) { fs::create_symlink("/dev/usb/pos-test-lp9", p); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The print queue's reader takes a few bytes of the receipt and goes away: the
// write after that fails, whatever the timing, because the pipe holds less than
// the rest of the receipt.
TEST_F(FaultTest, APrinterGoneInTheMiddleOfTheReceiptStoresNothing) {
    LongTicket();
    const std::string shown = desk.Screen().ticketNumber;
    const std::int64_t counter = StoredCounter();
    const fs::path lpt1 = folder.File("lpt1");
    test::VanishingQueue queue(lpt1);
    ASSERT_EQ(queue.PipeSize(), test::VanishingQueue::kPipeSize);
    try {
        Settle();
        ADD_FAILURE() << "the receipt went to a printer that was gone";
    } catch (const PrinterError&) {
    }
    EXPECT_EQ(queue.Taken().size(), test::VanishingQueue::kTaken);
    // Far more than the pipe and the reader took together.
    std::string receipt;
    for (const TicketLine& line : desk.Ticket().Lines()) {
        receipt += PrintItemLine(line.name, WithoutYuanSign(line.unitPrice), line.quantity,
                                 line.amount, settings.PrinterWidth);
    }
    ASSERT_GT(receipt.size(), test::VanishingQueue::kPipeSize + test::VanishingQueue::kTaken);
    ExpectNothingSettled(counter);
    ExpectTicketKept(shown, 200);

    fs::remove(lpt1);
    std::ofstream(lpt1).flush();
    EXPECT_EQ(Settle(), SettlementResult::Settled);
    EXPECT_EQ(Count("select * from tick"), 200);
}

// --- The sales file refusing writes ------------------------------------------

using test::Refusal;

// Full: the file may grow by one more page, far less than a long ticket needs.
class SalesFileRefuses : public FaultTest, public ::testing::WithParamInterface<Refusal> {
protected:
    void Refuse() { test::RefuseWrites(folder.Sales().Handle(), GetParam(), /*roomPages=*/1); }
    void Allow() { test::AllowWrites(folder.Sales().Handle()); }
};

TEST_P(SalesFileRefuses, TheSettledTicketStaysOnScreenAndNothingIsStored) {
    LongTicket();
    const std::string shown = desk.Screen().ticketNumber;
    const std::int64_t counter = StoredCounter();
    Refuse();
    EXPECT_EQ(Settle(), SettlementResult::NotStored);
    ExpectNothingSettled(counter);
    ExpectTicketKept(shown, 200);

    // Writable again, the same ticket is stored once, whole, and the number moves on.
    Allow();
    EXPECT_EQ(Settle(), SettlementResult::Settled);
    EXPECT_EQ(Count("select * from maintick"), 1);
    EXPECT_EQ(Count("select * from tick"), 200);
    EXPECT_EQ(StoredCounter(), counter + 1);
    EXPECT_EQ(desk.Ticket().LineCount(), 0);
}

TEST_P(SalesFileRefuses, TheHoldIsRefusedWithNothingHeld) {
    LongTicket();
    const std::int64_t counter = StoredCounter();
    Refuse();
    EXPECT_THROW(StoreHeldTicket(folder.Sales(), desk.Ticket(), number.Text(),
                                 desk.Screen().totalDisplay, number, now),
                 data::DatabaseError);
    const int headers = Count("select * from tempMtick");
    const int lines = Count("select * from temptick");
    EXPECT_EQ(headers, 0);
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(StoredCounter(), counter);
    ExpectStoredWhole(headers == 0 && lines == 0 && StoredCounter() == counter,
                      "a hold was stored in part");

    Allow();
    EXPECT_EQ(StoreHeldTicket(folder.Sales(), desk.Ticket(), number.Text(),
                              desk.Screen().totalDisplay, number, now),
              HoldResult::Stored);
    EXPECT_EQ(Count("select * from tempMtick"), 1);
    EXPECT_EQ(Count("select * from temptick"), 200);
}

INSTANTIATE_TEST_SUITE_P(Refusals, SalesFileRefuses,
                         ::testing::Values(Refusal::Full, Refusal::ReadOnly), [](const auto& info) {
                             return std::string(info.param == Refusal::Full ? "Full" : "ReadOnly");
                         });

// A deletion refused by a full disk or by a read-only file, for one scope.
// Deleting never makes the file bigger, so the disk itself fills: the log the
// deletion has to write cannot grow.
class DeletionRefusal {
public:
    DeletionRefusal(data::Connection& sales, Refusal refusal) : sales_(sales) {
        if (refusal == Refusal::Full)
            disk_.emplace();
        else
            test::RefuseWrites(sales_.Handle(), Refusal::ReadOnly);
    }
    ~DeletionRefusal() {
        if (!disk_)
            test::AllowWrites(sales_.Handle());
    }

private:
    data::Connection& sales_;
    std::optional<test::FullDisk> disk_;
};

class DeletionRefused : public FaultTest, public ::testing::WithParamInterface<Refusal> {
protected:
    void SetUp() override {
        tools::GenerateSales(folder.Sales(), DateTime::FromCivil(2026, 1, 1), 10, 20, 2);
        before_ = Lines();
        ASSERT_EQ(before_, Count("select * from tick"));
        ASSERT_EQ(Count("select * from maintick"), 200);
        // An empty log, so that any change has to grow it.
        ASSERT_EQ(sqlite3_wal_checkpoint_v2(folder.Sales().Handle(), nullptr,
                                            SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr),
                  SQLITE_OK);
    }
    DeletionRefusal Refused() { return DeletionRefusal(folder.Sales(), GetParam()); }
    // Lines of whole tickets only; a half-deleted ticket shows as a difference.
    int Lines() {
        return Count("select * from tick where 发票编号 in (select 发票编号 from maintick)");
    }
    void ExpectEveryTicketWhole() {
        const int headers = Count("select * from maintick");
        const int lines = Count("select * from tick");
        const int wholeLines = Lines();
        EXPECT_EQ(headers, 200);
        EXPECT_EQ(lines, before_);
        EXPECT_EQ(wholeLines, before_);
        ExpectStoredWhole(headers == 200 && lines == before_ && wholeLines == before_,
                          "a deletion was stored in part");
    }
    int before_ = 0;
};

TEST_P(DeletionRefused, TheBrowsersDeletionThrowsAndKeepsTheTicket) {
    TicketBrowser browser(folder.Sales());
    const std::string first = browser.CurrentNumber();
    {
        DeletionRefusal refused = Refused();
        EXPECT_ANY_THROW(browser.DeleteCurrent());
    }
    ExpectEveryTicketWhole();
    EXPECT_EQ(browser.CurrentNumber(), first) << "the list shows what is stored";
    EXPECT_TRUE(browser.DeleteCurrent());
    EXPECT_EQ(Count("select * from maintick"), 199);
    EXPECT_EQ(Count("select * from tick where 发票编号='" + first + "'"), 0);
}

TEST_P(DeletionRefused, TheRangeDeletionReportsTheFailureAndKeepsEveryTicket) {
    const DateTime from = DateTime::FromCivil(2026, 1, 2);
    const DateTime to = DateTime::FromCivil(2026, 1, 5);
    RangeDeletion result;
    {
        DeletionRefusal refused = Refused();
        result = DeleteSalesOfSpan(folder.Sales(), from, to);
    }
    EXPECT_EQ(result.outcome, RangeDeletion::Outcome::Failed);
    // "disk I/O error", "database or disk is full", "attempt to write a readonly database"
    EXPECT_NE(result.error.find(GetParam() == Refusal::Full ? "disk" : "readonly"),
              std::string::npos)
        << result.error;
    ExpectEveryTicketWhole();
    result = DeleteSalesOfSpan(folder.Sales(), from, to);
    EXPECT_EQ(result.outcome, RangeDeletion::Outcome::Deleted);
    EXPECT_GT(result.tickets, 0);
    EXPECT_EQ(Count("select * from maintick"), 200 - result.tickets);
}

TEST_P(DeletionRefused, TheShutDownPurgeThrowsAndKeepsEveryTicket) {
    const DateTime later = DateTime::FromCivil(2026, 2, 1);
    {
        DeletionRefusal refused = Refused();
        EXPECT_ANY_THROW(PurgeOldSales(folder.Sales(), 25, later));
    }
    ExpectEveryTicketWhole();
    EXPECT_GT(PurgeOldSales(folder.Sales(), 25, later), 0);
}

INSTANTIATE_TEST_SUITE_P(Refusals, DeletionRefused,
                         ::testing::Values(Refusal::Full, Refusal::ReadOnly), [](const auto& info) {
                             return std::string(info.param == Refusal::Full ? "DiskFull"
                                                                            : "ReadOnly");
                         });

// --- setup.ini that cannot be written -----------------------------------------

// Runs the write as an ordinary user, for whom permissions count even when the
// tests run as root. 0: IniWriteError; 1: written; 2: another failure.
int WriteAsOrdinaryUser(const fs::path& ini) {
    pid_t child = fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            _exit(3);
        try {
            IniFile file(ini);
            WriteSetting(file, setup_key::kKeepDays, "30");
            _exit(1);
        } catch (const IniWriteError&) {
            _exit(0);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class UnwritableSettings : public ::testing::Test {
protected:
    UnwritableSettings() {
        ini_ = FindSettingsFile(folder.Dir());
        before_ = test::ReadFileBytes(ini_);
    }
    ~UnwritableSettings() override { fs::permissions(folder.Dir(), fs::perms::owner_all); }
    void TearDown() override { test::ReportFaultCase(partialWrites_); }
    // The settings as they were, byte for byte, or the write was partial.
    void ExpectUnchanged(const fs::path& file, const std::string& before) {
        const std::string now = test::ReadFileBytes(file);
        EXPECT_EQ(now, before);
        if (now != before)
            ++partialWrites_;
    }
    std::size_t Entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder.Dir()), fs::directory_iterator()));
    }
    test::StationFolder folder;
    fs::path ini_;
    std::string before_;
    int partialWrites_ = 0;
};

TEST_F(UnwritableSettings, AReadOnlyFileIsNotOverwritten) {
    const std::size_t entries = Entries();
    fs::permissions(folder.Dir(), fs::perms::all);
    fs::permissions(ini_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(WriteAsOrdinaryUser(ini_), 0);
    ExpectUnchanged(ini_, before_);
    EXPECT_EQ(Entries(), entries) << "temporary file left behind";
}

TEST_F(UnwritableSettings, AFolderThatTakesNoFilesKeepsTheOldSettings) {
    fs::permissions(ini_, fs::perms::all);
    fs::permissions(folder.Dir(), fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(WriteAsOrdinaryUser(ini_), 0);
    ExpectUnchanged(ini_, before_);
}

// The disk fills while the new settings are written: the old ones stay whole,
// and the detail names the step that failed.
TEST_F(UnwritableSettings, ADiskThatFillsMidwayKeepsTheOldSettings) {
    ASSERT_GT(before_.size(), 2u);
    const std::size_t entries = Entries();
    IniFile file(ini_);
    std::string message;
    {
        test::FullDisk full(before_.size() / 2);
        try {
            WriteSetting(file, setup_key::kKeepDays, "30");
        } catch (const IniWriteError& e) {
            message = e.what();
        }
    }
    EXPECT_NE(message.find(std::string("写入：") + std::strerror(EFBIG)), std::string::npos)
        << message;
    ExpectUnchanged(ini_, before_);
    EXPECT_EQ(Entries(), entries) << "temporary file left behind";
}

TEST_F(UnwritableSettings, AFileOnASystemThatTakesNoFilesThrowsForAnyUser) {
    // The settings point where nothing can be created, whoever runs the station.
    fs::remove(ini_);
    fs::create_symlink("/proc/version", ini_);
    const std::string version = test::ReadFileBytes("/proc/version");
    IniFile file(ini_);
    EXPECT_THROW(WriteSetting(file, setup_key::kKeepDays, "30"), IniWriteError);
    ExpectUnchanged("/proc/version", version);
    EXPECT_EQ(ReadSetting(file, setup_key::kKeepDays), "");
}

}  // namespace
}  // namespace pos
