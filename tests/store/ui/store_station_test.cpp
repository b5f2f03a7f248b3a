// The station of a till in a store: it starts pos-sync, its sales reach the
// server, the status bar tells the cashier, the reports page offers the whole
// store. And a till without a store: nothing of it appears.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "backoffice/ui/reports_page.h"
#include "checkout/ui/payment_window.h"
#include "data/ini_file.h"
#include "store/pg_connection.h"
#include "store/sync_status.h"
#include "support/pos_sync_process.h"
#include "support/store_till.h"
#include "support/throwaway_postgres.h"
#include "support/ui/station_window_fixture.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using test::TypeAndEnter;

// Fixture for a station whose demo setup is started with POS_SYNC_PROGRAM set to the pos-sync
// built with the tests and printstyle set before any test runs; Sell drives one sale from code to
// payment.
class StoreStation : public test::StationWindowTest {
protected:
    StoreStation() : StationWindowTest(/*demo=*/true) {
        setenv("POS_SYNC_PROGRAM", POS_SYNC_EXE, 1);
        SetSetting("PrinterSetup", "printstyle", "结算打印");
    }
    // The wait comes after the SIGTERMs and before the base fixture's destructor runs, so the
    // killed pos-sync processes get a moment to end before the fixture's teardown.
    ~StoreStation() override {
        // pos-sync outlives a station on purpose; not a test's folder.
        for (const pid_t sync : test::PosSyncProcessesServing(folder.Dir()))
            kill(sync, SIGTERM);
        QTest::qWait(200);
    }

    // Types the goods code, then keypad plus opens payment; the tendered field is cleared first so
    // the amount typed replaces whatever it held, and Enter settles the sale.
    void Sell(const char* code, const char* tendered) {
        TypeAndEnter(Form().codeField, code);
        QTest::keyClick(Form().codeField, Qt::Key_Plus, Qt::KeypadModifier);
        PaymentWindow* pay = Form().Payment();
        pay->tenderedField->clear();
        TypeAndEnter(pay->tenderedField, tendered);
    }

    bool TableExists(data::Connection& c, const char* table) { return c.TableExists(table); }
};

// Two sales land locally at once, then are polled for on the server under till K1 for up to 20 s;
// only then is the status bar's synced text expected, with no message box at any point.
TEST_F(StoreStation, SalesReachTheServerAndTheStatusBarSaysSo) {
    const std::string server = pos::test::CreateStoreServer("station_sales");
    SetSetting("Store", "Server", server.c_str());
    SetSetting("Store", "Till", "K1");
    ASSERT_TRUE(CashierLogsIn());
    Form().show();
    Sell("100001", "10");
    Sell("100010", "10");
    ASSERT_EQ(Count("maintick"), 2);
    store::PgConnection pg(server);
    // Polls the server's count for K1 and is false until it reads exactly 2.
    auto onServer = [&] {
        try {
            return pg.Exec("select count(*) from store_tickets where till = 'K1'").Text(0, 0) ==
                   "2";
        } catch (const store::StoreError&) {
            return false;  // the tables are not there yet
        }
    };
    EXPECT_TRUE(QTest::qWaitFor(onServer, 20000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Form().statusNotePanel->text() == "门店同步：已同步"; }, 10000))
        << Form().statusNotePanel->text().toStdString();
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(StoreStation, AServerThatIsNotThereLeavesSellingAsItWasAndTheCashierIsTold) {
    // A socket folder that does not exist and port 1: a server string that nothing answers.
    SetSetting("Store", "Server", ("host=" + (lockDir / "nothing").string() + " port=1").c_str());
    SetSetting("Store", "Till", "K1");
    ASSERT_TRUE(CashierLogsIn());
    Form().show();
    Sell("100001", "10");
    // The local sale is recorded even though the server never answers.
    EXPECT_EQ(Count("maintick"), 1);
    // The offline text must also count the one sale waiting to go.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Form().statusNotePanel->text().startsWith("门店同步：离线，待传销售 1 条"); },
        15000))
        << Form().statusNotePanel->text().toStdString();
    EXPECT_TRUE(BoxTexts().empty());
}

// A password others can read stays said in the status bar; selling goes on.
TEST_F(StoreStation, APasswordInASetupFileOthersMayReadIsSaidBesideTheSyncsState) {
    // The same unanswering server, but with a password in the setup file.
    SetSetting("Store", "Server",
               ("host=" + (lockDir / "nothing").string() + " port=1 password=secret").c_str());
    SetSetting("Store", "Till", "K1");
    // Mode 0644 lets others read the setup file, which is what the status text must then warn
    // about.
    ASSERT_EQ(::chmod(FindSettingsFile(folder.Dir()).c_str(), 0644), 0);
    ASSERT_TRUE(CashierLogsIn());
    Form().show();
    Sell("100001", "10");
    EXPECT_EQ(Count("maintick"), 1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::string text = Form().statusNotePanel->text().toStdString();
            // The text must start with the store sync prefix and also name chmod 600, so the
            // warning stands beside the sync's state rather than replacing it.
            return text.find("门店同步：") == 0 && text.find("chmod 600") != std::string::npos;
        },
        15000))
        << Form().statusNotePanel->text().toStdString();
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(StoreStation, ABrokenStoreSectionIsSaidOnceAndTheTillSellsOnItsOwn) {
    // A Store section whose Till value the station refuses: exactly one box, naming the Till= key.
    SetSetting("Store", "Server", "host=db");
    SetSetting("Store", "Till", "收银一");
    ASSERT_TRUE(CashierLogsIn());
    Form().show();
    Sell("100001", "10");
    EXPECT_EQ(Count("maintick"), 1);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_NE(BoxTexts()[0].find("Till="), std::string::npos);
    // No outbox table is made and the status bar stays empty, so the till sells as if it had no
    // store.
    EXPECT_FALSE(folder.Sales().TableExists("store_outbox"));
    EXPECT_EQ(Form().statusNotePanel->text(), "");
}

TEST_F(StoreStation, WithoutAStoreNoTableNoFileAndNoProcessOfItAppears) {
    ASSERT_TRUE(CashierLogsIn());
    Form().show();
    Sell("100001", "10");
    // Long enough for the watch to have run once, so the absence checks below mean something.
    QTest::qWait(1500);  // a watch would have run by now
    EXPECT_FALSE(folder.Sales().TableExists("store_outbox"));
    EXPECT_FALSE(folder.Goods().TableExists("store_goods_outbox"));
    EXPECT_FALSE(folder.Goods().TableExists("store_state"));
    // None of the sync's files appear in the folder either.
    for (const char* name : {"store-sync.status", "pos-sync.log", "pos-sync.lock"})
        EXPECT_FALSE(fs::exists(folder.File(name))) << name;
    EXPECT_EQ(Form().statusNotePanel->text(), "");
}

TEST_F(StoreStation, ATillWhoseCodeIsAnothersIsToldAtTheLoginAndKeepsEverySale) {
    const std::string server = pos::test::CreateStoreServer("station_refused");
    // Another till takes K1 first and puts one sale on the server.
    test::StoreTill holder(server, "K1");
    holder.Settle(1, DateTime::FromCivil(2026, 3, 30, 9, 0, 0));
    holder.SyncNow();
    SetSetting("Store", "Server", server.c_str());
    SetSetting("Store", "Till", "K1");
    {
        // The sync of this folder has asked the store before the cashier comes.
        test::PosSyncProcess sync(folder.Dir());
        // This folder's pos-sync is run only until it records Refused; leaving the scope ends it,
        // so the station at login sees the status file alone.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto status = store::ReadSyncStatus(folder.Dir());
                return status && status->state == store::SyncStatus::State::Refused;
            },
            15000));
    }
    ASSERT_TRUE(CashierLogsIn());
    Form().show();
    // The login's box may come late, so it is waited for rather than expected at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !BoxTexts().empty(); }, 15000));
    EXPECT_NE(BoxTexts()[0].find("收银台代码 K1 已被另一台收银机使用"), std::string::npos)
        << BoxTexts()[0];
    // The box gives both the command that resolves it and the setting to change.
    EXPECT_NE(BoxTexts()[0].find("pos-store replace-till"), std::string::npos);
    EXPECT_NE(BoxTexts()[0].find("Till=K1"), std::string::npos);
    Sell("100001", "10");
    // The refused till still keeps its sale locally.
    EXPECT_EQ(Count("maintick"), 1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return Form().statusNotePanel->text().startsWith(
                "门店同步：收银台代码 K1 已被另一台收银机使用");
        },
        15000))
        << Form().statusNotePanel->text().toStdString();
    store::PgConnection pg(server);
    // Only the holder's sale is on the server; this till's sale was not sent.
    EXPECT_EQ(pg.Exec("select count(*) from store_tickets").Text(0, 0), "1");  // the holder's
    QTest::qWait(1500);                // the watch has looked again since
    // Still one box after the watch has looked again: the refusal is told once, not on each look.
    EXPECT_EQ(BoxTexts().size(), 1u);  // once
}

// Two tills each settle and sync sales for the same day, so the server holds both.
TEST(StoreReportsPage, TheScopeAppearsForATillOfAStoreAndTheWholeStoreIsReadFromTheServer) {
    const std::string server = pos::test::CreateStoreServer("reports_page");
    test::StoreTill a(server, "A1");
    test::StoreTill b(server, "B2");
    const DateTime day = DateTime::FromCivil(2026, 3, 31, 9, 0, 0);
    a.Settle(2, day);
    b.Settle(3, day);
    a.SyncNow();
    b.SyncNow();

    test::ScriptedMessageBoxes boxes;
    ReportsPage page(a.Databases(), boxes);
    page.SetClock([day] { return day; });
    page.ResetInputs();
    // Without SetStore the scope choice is hidden and the daily report gives this till's own
    // figures.
    EXPECT_TRUE(page.reportScopeCombo->isHidden());
    page.dailyReportButton->click();
    const SalesFigures own = a.Daily(day.DateOnly());
    EXPECT_EQ(page.daySalesField->text().toStdString(), own.SalesText());

    page.SetStore(a.Settings());
    EXPECT_FALSE(page.reportScopeCombo->isHidden());
    // Index 1 is expected to give the sum of both tills' sales and profit, read from the server.
    page.reportScopeCombo->setCurrentIndex(1);
    page.dailyReportButton->click();
    const SalesFigures other = b.Daily(day.DateOnly());
    EXPECT_EQ(page.daySalesField->text().toStdString(), (own.sales + other.sales).Format00());
    EXPECT_EQ(page.dayProfitField->text().toStdString(), (own.profit + other.profit).Format00());
    EXPECT_TRUE(boxes.Shown().empty());

    // A server that does not answer: said in a box, the fields as they were.
    store::StoreSettings gone = a.Settings();
    // connect_timeout=1 keeps the failed connection to about a second.
    gone.server = "host=/nonexistent port=1 connect_timeout=1";
    page.SetStore(gone);
    page.dailyReportButton->click();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("门店服务器"), std::string::npos);
    // The failed read leaves the store-wide figures from before in place.
    EXPECT_EQ(page.daySalesField->text().toStdString(), (own.sales + other.sales).Format00());
}

}  // namespace
}  // namespace pos
