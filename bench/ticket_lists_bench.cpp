// Opening the held-ticket list with a million held tickets: the first ticket
// and its lines shown, reading only the first rows of the list.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "common/number_text.h"
#include "data/station_databases.h"
#include "station_folder.h"
#include "tickets/held_tickets.h"

namespace {

namespace fs = std::filesystem;

// Number of header rows filled.
constexpr int kTickets = 1000000;

// Header rows straight through sqlite3, lines for the newest ticket only.
void FillHeaders(sqlite3* db, const char* headers, const char* lines) {
    // One transaction wraps the million inserts, so SQLite does not commit each row separately.
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* raw = nullptr;
    // Only the ticket number is bound. Every other column is a fixed literal shared by all rows.
    std::string insert = std::string("insert into ") + headers +
                         " (发票编号,应收,实收,找零,日期,发票标识,条形码,发票代码) "
                         "values (?1,100000,0,0,'2026-04-01 10:00:00','','','')";
    sqlite3_prepare_v2(db, insert.c_str(), -1, &raw, nullptr);
    pos::data::StatementHandle header(raw);
    for (int i = 1; i <= kTickets; ++i) {
        std::string number = pos::FormatTicketCounter(i);
        // SQLITE_TRANSIENT makes SQLite copy the text, because number is destroyed at the end of
        // each iteration.
        sqlite3_bind_text(header.get(), 1, number.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(header.get());
        // Reset lets the same prepared statement run again with the next binding.
        sqlite3_reset(header.get());
    }
    // Lines are written only for the last number inserted, five of them, which is what
    // OpenHeldTicketList checks for.
    std::string newest = pos::FormatTicketCounter(kTickets);
    for (int k = 1; k <= 5; ++k) {
        std::string sql = std::string("insert into ") + lines +
                          " (发票编号,序号,商品编码,品名,单位,单价,数量,金额,利润) values ('" +
                          newest + "','" + std::to_string(k) +
                          "','G1','商品','个',20000,1,20000,0)";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
}

struct Archive {
    fs::path dir;
    pos::data::StationDatabases databases;
    // Creates a temporary station folder, opens its databases and fills the sales database once.
    Archive() {
        std::string pattern = (fs::temp_directory_path() / "pos-lists-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        pos::tools::CreateStationFolder(dir, {});
        pos::data::OpenStationDatabases(databases, dir);
        FillHeaders(databases.sales.Handle(), "tempMtick", "temptick");
    }
    // Closes both databases before removing the directory that holds them.
    ~Archive() {
        databases.goods.Close();
        databases.sales.Close();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The archive is built on the first call, before the timed loop starts.
Archive& SharedArchive() {
    static Archive archive;
    return archive;
}

void OpenHeldTicketList(benchmark::State& state) {
    Archive& archive = SharedArchive();
    for (auto _ : state) {
        pos::HeldTicketList list(archive.databases.sales);
        list.OpenNewestFirst();
        // Expects the five lines FillHeaders wrote for the newest ticket.
        if (list.Lines().size() != 5)
            state.SkipWithError("the newest ticket's lines are missing");
        // Reports how many list rows were read, to show the list reads far fewer than kTickets.
        state.counters["rows_read"] = static_cast<double>(list.Rows().size());
    }
}
BENCHMARK(OpenHeldTicketList)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
