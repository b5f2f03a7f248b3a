#pragma once

#include <map>
#include <string>

#include "data/value.h"

namespace pos::data {

class Connection;

// Deletes settled tickets with their lines, in one transaction: the headers
// that `selectHeaders` finds have their lines deleted one ticket at a time,
// then `deleteHeaders` removes the headers. A failure or a crash leaves every
// ticket whole. Returns the number of tickets deleted.
int DeleteSettledTickets(Connection& sales, const std::string& selectHeaders,
                         const std::string& deleteHeaders,
                         const std::map<std::string, Value>& params);

}  // namespace pos::data
