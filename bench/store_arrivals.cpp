/*
 * Polls a store server through a PgConnection until enough tills or tickets are present, and maps
 * each ticket's arrival time by till and ticket. The two waits check the count before the deadline
 * and sleep 100 ms between queries.
 */
#include "store_arrivals.h"

#include <thread>

#include "store/pg_connection.h"

namespace pos::bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

}  // namespace

// Counts tills whose installation is set. A count already met returns true even when longest is
// zero.
bool WaitTillsJoined(store::PgConnection& pg, int tills, std::chrono::milliseconds longest) {
    const auto until = Clock::now() + longest;
    for (;;) {
        const long long joined =
            pg.Exec("select count(*) from store_tills where installation is not null")
                .Integer(0, 0);
        if (joined >= tills)
            return true;
        if (Clock::now() >= until)
            return false;
        std::this_thread::sleep_for(100ms);
    }
}

// Returns the count even on timeout, and the caller compares it with what it expected.
long long WaitTicketsOnServer(store::PgConnection& pg, long long tickets,
                              std::chrono::milliseconds longest) {
    const auto until = Clock::now() + longest;
    for (;;) {
        const long long held = pg.Exec("select count(*) from store_tickets").Integer(0, 0);
        if (held >= tickets || Clock::now() >= until)
            return held;
        std::this_thread::sleep_for(100ms);
    }
}

// Both ArrivalTimes and its callers must build keys this way for lookups to match.
std::string ArrivalKey(const std::string& till, const std::string& ticket) {
    return till + '\t' + ticket;
}

std::unordered_map<std::string, double> ArrivalTimes(store::PgConnection& pg) {
    const store::PgResult r = pg.Exec(
        "select till, ticket, extract(epoch from received_at)::float8::text from store_tickets");
    std::unordered_map<std::string, double> arrivals;
    arrivals.reserve(static_cast<std::size_t>(r.Rows()));
    for (int row = 0; row < r.Rows(); ++row)
        arrivals[ArrivalKey(r.Text(row, 0), r.Text(row, 1))] = std::stod(r.Text(row, 2));
    return arrivals;
}

}  // namespace pos::bench
