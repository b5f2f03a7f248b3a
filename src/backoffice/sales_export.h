#pragma once

#include <filesystem>
#include <vector>

#include "backoffice/reports.h"
#include "common/date_time.h"
#include "sheets/sheet_file.h"

namespace pos {

namespace data {
class Connection;
}

// What a sales export holds, for the message after it.
struct SalesExportSummary {
    int tickets = 0;
    int lines = 0;
    SalesFigures totals;  // as the daily reports of the span add up
};

// The settled tickets from the first to the last day, both whole, as sheets:
// "销售明细", one row per line with its ticket's number and time, the ticket's
// amounts on its first row only (so each amount column adds up to the tickets'
// totals), and a last row "合计"; then "每日汇总", the daily reports' figures
// of each day. A CSV file takes the first sheet.
std::vector<sheets::NamedSheet> SalesSheets(data::Connection& sales, DateTime firstDay,
                                            DateTime lastDay, SalesExportSummary* summary);

// Writes SalesSheets to the file; its ending chooses the format. Throws
// sheets::SheetError when the file cannot be written.
SalesExportSummary ExportSales(data::Connection& sales, DateTime firstDay, DateTime lastDay,
                               const std::filesystem::path& file);

}  // namespace pos
