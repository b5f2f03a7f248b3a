// The reports page's sales of a span of days: out to a CSV or Excel file, or
// drawn as a chart.
#include <QDateEdit>
#include <QPushButton>

#include "backoffice/daily_sales.h"
#include "backoffice/sales_export.h"
#include "backoffice/ui/reports_page.h"
#include "backoffice/ui/sales_chart_window.h"
#include "backoffice/ui/sheet_file_chooser.h"
#include "data/station_databases.h"
#include "platform/message_boxes.h"

namespace pos {

void ReportsPage::ExportSalesOfSpan() {
    const DateTime from = PickerMoment(spanFromPicker);
    const DateTime to = PickerMoment(spanToPicker);
    // From is 00:00:00 of its day and to is 23:59:59 of its day, so equal dates pass and only an
    // end day before the start day is refused.
    if (to < from) {
        boxes_.Inform("导出销售", "结束日期在开始日期之前，请重新选择日期。");
        return;
    }
    // The suggested file name carries both short dates and an .xlsx ending; an empty name returns
    // without exporting.
    const QString file = ChooseSheetToSave(
        this, "导出销售",
        QString::fromStdString("销售 " + from.ShortDate() + " 至 " + to.ShortDate() + ".xlsx"));
    if (file.isEmpty())
        return;
    try {
        const SalesExportSummary s = ExportSales(databases_.sales, from, to, file.toStdString());
        boxes_.Inform("导出销售", "已导出 " + std::to_string(s.tickets) + " 张单据、" +
                                      std::to_string(s.lines) + " 行商品到 " + file.toStdString() +
                                      "。\r\n销售额 " + s.totals.SalesText() + " 元，数量 " +
                                      s.totals.QuantityText() + "，利润 " + s.totals.ProfitText() +
                                      " 元。");
    } catch (const sheets::SheetError& e) {
        // Only SheetError is shown here; other exceptions leave the handler.
        boxes_.Error("错误", e.what());
    }
}

void ReportsPage::ShowSalesChart() {
    const DateTime from = PickerMoment(spanFromPicker);
    const DateTime to = PickerMoment(spanToPicker);
    if (to < from) {
        boxes_.Inform("销售图表", "结束日期在开始日期之前，请重新选择日期。");
        return;
    }
    // The day figures are gathered before the window is built, and exec keeps the window modal
    // until it is closed.
    SalesChartWindow chart(DailySalesOfSpan(databases_.sales, from, to), this);
    chart.exec();
}

}  // namespace pos
