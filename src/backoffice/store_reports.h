#pragma once

#include <string>

#include "backoffice/reports.h"
#include "common/date_time.h"

namespace pos {

namespace store {
class PgConnection;
}

// The reports of the whole store: every till's tickets on the server, summed
// as this till's reports sum its own, so each figure equals the sum of the
// tills' reports over the same span. Throw store::StoreError when the server
// cannot answer.
SalesFigures StoreDailyReport(store::PgConnection& pg, DateTime day);
SalesFigures StoreMonthlyReport(store::PgConnection& pg, const std::string& yearText,
                                int monthIndex);
SalesFigures StoreGoodsSalesReport(store::PgConnection& pg, const std::string& codeText,
                                   const std::string& nameText, DateTime from, DateTime to);

}  // namespace pos
