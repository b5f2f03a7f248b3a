#pragma once

#include <vector>

#include "backoffice/reports.h"
#include "common/date_time.h"

namespace pos {

namespace data {
class Connection;
}

// The figures of one day, as the daily report of that day gives them.
struct DaySales {
    DateTime day;
    SalesFigures figures;
};

// Every day from firstDay to lastDay (their times of day ignored), days
// without tickets included (found false). Two statements for the whole span,
// so a year's chart comes at once.
std::vector<DaySales> DailySalesOfSpan(data::Connection& sales, DateTime firstDay,
                                       DateTime lastDay);

}  // namespace pos
