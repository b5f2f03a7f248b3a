#pragma once

#include <chrono>
#include <string>
#include <unordered_map>

namespace pos::store {
class PgConnection;
}

namespace pos::bench {

// Until `tills` tills have greeted the store and hold their codes, at most
// `longest`; false when they did not.
bool WaitTillsJoined(store::PgConnection& pg, int tills, std::chrono::milliseconds longest);

// Until the store holds at least `tickets` tickets, at most `longest`;
// returns how many it holds.
long long WaitTicketsOnServer(store::PgConnection& pg, long long tickets,
                              std::chrono::milliseconds longest);

// When each ticket on the server arrived there, in wall-clock seconds since the
// epoch, by ArrivalKey(till, ticket).
std::unordered_map<std::string, double> ArrivalTimes(store::PgConnection& pg);
std::string ArrivalKey(const std::string& till, const std::string& ticket);

}  // namespace pos::bench
