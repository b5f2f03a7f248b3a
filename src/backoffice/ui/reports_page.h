#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "common/date_time.h"
#include "store/store_settings.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pos {

class MessageBoxes;
struct SalesFigures;
namespace data {
struct StationDatabases;
}
namespace store {
class PgConnection;
}

// The console's "查询帐目" page: sales, quantity and profit of a day, of a
// month of the current year, or of goods over a span of days; and deletion of
// the settled tickets of a span.
class ReportsPage : public QWidget {
    Q_OBJECT
public:
    ReportsPage(data::StationDatabases& databases, MessageBoxes& boxes, QWidget* parent = nullptr);

    // A till of a store: the scope choice appears, and 全店 reads the daily,
    // monthly and per-goods figures of every till from the store server.
    void SetStore(const store::StoreSettings& store);

    // The system clock unless set.
    void SetClock(std::function<DateTime()> now) { now_ = std::move(now); }
    // Each time the page becomes active: every date picker to today (keeping
    // its own time of day), the year and month to the current ones. Results
    // stay as they are.
    void ResetInputs();
    // The moment a picker stands for: its date at its own, unseen time of day.
    static DateTime PickerMoment(const QDateEdit* picker);

    QComboBox* reportScopeCombo;  // 本机 / 全店, shown only for a till of a store

    QLabel* dailyTitle;       // 日报表
    QLabel* monthlyTitle;     // 月报表
    QLabel* goodsSalesTitle;  // 查询销售情况

    QDateEdit* dayPicker;
    QLineEdit* daySalesField;     // 销售额
    QLineEdit* dayQuantityField;  // 数量
    QLineEdit* dayProfitField;    // 利润
    QPushButton* dailyReportButton;

    QLineEdit* yearField;  // the year, read-only
    QComboBox* monthCombo;
    QLineEdit* monthSalesField;     // 销售额
    QLineEdit* monthQuantityField;  // 数量
    QLineEdit* monthProfitField;    // 利润
    QPushButton* monthlyReportButton;

    QLineEdit* goodsCodeField;  // 编码
    QLineEdit* goodsNameField;  // 商品名
    QDateEdit* goodsFromPicker;
    QDateEdit* goodsToPicker;
    QLineEdit* goodsSalesField;     // 销售额
    QLineEdit* goodsProfitField;    // 利润
    QLineEdit* goodsQuantityField;  // 数量
    QPushButton* goodsReportButton;

    QDateEdit* deleteFromPicker;
    QDateEdit* deleteToPicker;
    QPushButton* deleteSpanButton;

    // The sales of a span of days out to a file, or as a chart.
    QDateEdit* spanFromPicker;
    QDateEdit* spanToPicker;
    QPushButton* exportSalesButton;  // "导出销售(&W)"
    QPushButton* salesChartButton;   // "销售图表(&G)"

private:
    // The figures of this till, or of the whole store when so chosen; nullopt
    // when the server could not answer (said in a box).
    std::optional<SalesFigures> Figures(const std::function<SalesFigures()>& thisTill,
                                        const std::function<SalesFigures(store::PgConnection&)>& wholeStore);
    void ShowDailyReport();
    void ShowMonthlyReport();
    void ShowGoodsSalesReport();
    void DeleteSpan();
    void ExportSalesOfSpan();
    void ShowSalesChart();

    data::StationDatabases& databases_;
    MessageBoxes& boxes_;
    std::optional<store::StoreSettings> store_;
    QWidget* scopeCaption_ = nullptr;
    std::function<DateTime()> now_ = [] { return DateTime::Now(); };
};

}  // namespace pos
