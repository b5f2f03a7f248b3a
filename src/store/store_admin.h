#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pos::store {

class PgConnection;

// One till code of the store with the installation that speaks for it, as
// `pos-store tills` lists them (and every other installation that asked for
// the code: refused copies, replaced tills).
struct TillRow {
    std::string till;
    std::string installation;  // empty: nobody holds the code (handed over, waiting)
    std::string state;         // 在用, 被拒绝, 已被接替, 待接替
    std::string lastContact;   // server time, to the second; empty before the first
    long long lastEntry = 0;
    long long tickets = 0;  // tickets of the code on the server (for the holder), void ones not
    long long voids = 0;    // void tickets of the code (for the holder)
    long long resent = 0;   // tickets it sent again to a server that had lost them
    std::string resentAt;   // when it last did; empty if never
    long long refusals = 0;
    long long setAside = 0;
    long long waiting = 0;
    std::optional<double> lagSeconds;  // age of the oldest entry still at the till
};

std::vector<TillRow> ListTills(PgConnection& pg);

// Hands the code over to the next installation that asks for it. False when
// the store has never seen the code.
bool ReplaceTill(PgConnection& pg, const std::string& till);

}  // namespace pos::store
