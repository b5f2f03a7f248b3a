/*
 * Tests PurgeOldSales on a station's sales database filled with generated tickets, whose header
 * rows in maintick are joined to line rows in tick by ticket number. Each test counts lines per
 * ticket before and after a purge at a fixed now, and checks that tickets go whole and that no
 * line is left without its header. The last test forks a child that purges and SIGKILLs it after
 * growing delays, then reopens the databases to check that the purge is all-or-nothing.
 * Connections are closed before forking, and each process opens its own.
 */
#include "app/sales_purge.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "data/query.h"
#include "data/station_databases.h"
#include "demo_data.h"
#include "support/station_folder_fixture.h"

namespace pos {
namespace {

using test::StationFolder;

// Maps each ticket number to its count of line rows. The left join keeps a ticket with no lines,
// so it stays in the map with 0.
std::map<std::string, int> LinesPerTicket(data::Connection& sales) {
    data::Query q(sales);
    q.SetSql("select a.*,b.* from maintick as a left join tick as b on (a.发票编号=b.发票编号)");
    q.Open();
    std::map<std::string, int> lines;
    for (; !q.Eof(); q.Next()) {
        // operator[] inserts 0 the first time a ticket number is seen, so repeated rows of one
        // ticket add up in one entry.
        int& n = lines[q.FieldByName("发票编号").AsText()];
        // On the join's unmatched side this column is null, so a ticket without lines is not
        // counted as having one.
        if (!q.FieldAt(8).IsNull())
            ++n;  // the line's own ticket number column
    }
    return lines;
}

// Counts line rows whose ticket number has no header row in maintick. A purge that deleted headers
// before their lines and stopped between the two would leave such rows.
int OrphanLines(data::Connection& sales) {
    data::Query q(sales);
    q.SetSql("select * from tick where 发票编号 not in (select 发票编号 from maintick)");
    q.Open();
    return q.RecordCount();
}

// With no day count the purge deletes nothing, even with a now far beyond every ticket, and all 15
// generated tickets remain.
TEST(PurgeOldSales, WithoutDaysNothingGoes) {
    StationFolder folder;
    tools::GenerateSales(folder.Sales(), DateTime::FromCivil(2026, 1, 1), 3, 5, 10);
    EXPECT_EQ(PurgeOldSales(folder.Sales(), std::nullopt, DateTime::FromCivil(2027, 1, 1)), 0);
    EXPECT_EQ(LinesPerTicket(folder.Sales()).size(), 15u);
}

TEST(PurgeOldSales, DeletesWholeTicketsUpToTheCutOff) {
    StationFolder folder;
    tools::GenerateSales(folder.Sales(), DateTime::FromCivil(2026, 1, 1), 10, 4, 10);
    auto before = LinesPerTicket(folder.Sales());
    // Tickets of 1 to 5 January (08:00 to 17:00) are 30 days old on 4 February, 20:00.
    int deleted = PurgeOldSales(folder.Sales(), 30, DateTime::FromCivil(2026, 2, 4, 20, 0, 0));
    // Twenty are reported deleted and twenty tickets remain.
    EXPECT_EQ(deleted, 20);
    auto after = LinesPerTicket(folder.Sales());
    EXPECT_EQ(after.size(), 20u);
    // Every surviving ticket keeps exactly its earlier line count, so no ticket lost only some of
    // its lines.
    for (const auto& [number, lines] : after)
        EXPECT_EQ(lines, before.at(number)) << number;
    EXPECT_EQ(OrphanLines(folder.Sales()), 0);
}

// A purge killed at any moment leaves every ticket whole: all old tickets gone
// with their lines, or none of them.
TEST(PurgeOldSales, AKillMidwayNeverLeavesHalfATicket) {
    StationFolder folder;
    // A large set of generated data makes the purge run long enough for kills to land while it is
    // still working.
    tools::GenerateSales(folder.Sales(), DateTime::FromCivil(2026, 1, 1), 40, 250, 200);
    const auto before = LinesPerTicket(folder.Sales());
    const DateTime now = DateTime::FromCivil(2026, 2, 10, 12, 0, 0);
    data::Query old(folder.Sales());
    // Counts the old tickets with the same rule the purge is given, a date at or before now minus
    // 30 days, so the all-deleted outcome can be computed.
    old.SetSql("select * from maintick where 日期<=:x");
    old.SetParam("x", now.AddDays(-30));
    old.Open();
    const std::size_t oldTickets = static_cast<std::size_t>(old.RecordCount());
    // More than 600 old tickets keep the purge busy across the kill delays.
    ASSERT_GT(oldTickets, 600u);
    folder.Databases().goods.Close();
    folder.Databases().sales.Close();  // no connection may cross the fork

    // Delays of 0, 2, … 40 ms give 21 kills at different points of the purge.
    for (int delayMs = 0; delayMs <= 40; delayMs += 2) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            data::StationDatabases dbs;
            // The child opens fresh connections of its own, because the parent closed its
            // connections before the fork.
            data::OpenStationDatabases(dbs, folder.Dir());
            PurgeOldSales(dbs.sales, 30, now);
            // _exit ends the child without running atexit handlers or flushing the stdio buffers
            // copied from the parent.
            _exit(0);
        }
        // The child may already have finished by the time of the kill; waitpid reaps it either
        // way, so no zombie is left.
        usleep(static_cast<useconds_t>(delayMs) * 1000);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);

        // Reopening after every kill shows only what reached the files on disk.
        data::StationDatabases dbs;
        data::OpenStationDatabases(dbs, folder.Dir());
        auto after = LinesPerTicket(dbs.sales);
        EXPECT_EQ(OrphanLines(dbs.sales), 0) << delayMs;
        for (const auto& [number, lines] : after) {
            EXPECT_EQ(lines, before.at(number)) << "ticket " << number << " after " << delayMs;
        }
        // Once one child completes the purge, later children find nothing old to delete, so the
        // count after every later kill is still one of these two values.
        EXPECT_TRUE(after.size() == before.size() || after.size() == before.size() - oldTickets)
            << after.size() << " tickets after a kill at " << delayMs << " ms";
    }
}

}  // namespace
}  // namespace pos
