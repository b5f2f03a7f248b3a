#pragma once

#include <optional>

#include "common/date_time.h"

namespace pos {

namespace data {
class Connection;
}

// Deletes the settled tickets dated at or before now minus keepDays days, with
// their lines, as one transaction. Nothing when keepDays is absent.
// Returns the number of tickets deleted.
int PurgeOldSales(data::Connection& sales, std::optional<int> keepDays, DateTime now);

}  // namespace pos
