/*
 * Builds the accounts page out of five framed panels under a scope row, and runs the daily,
 * monthly, per-goods and deletion actions its buttons start. Each picker carries a hidden time of
 * day in a dynamic property, so PickerMoment turns a "from" picker into the start of its day and a
 * "to" picker into its last second. The three report handlers read their inputs and hand Figures
 * one call for the local sales database and one for the store server. They write whatever comes
 * back into three read-only fields, and each handler keeps its button disabled while it runs.
 */
#include "backoffice/ui/reports_page.h"

#include "backoffice/ui/console_button.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <string>

#include "backoffice/reports.h"
#include "backoffice/store_reports.h"
#include "data/station_databases.h"
#include "platform/failure_text.h"
#include "platform/message_boxes.h"
#include "platform/ui/guarded_handler.h"
#include "platform/ui/song_font.h"
#include "store/pg_connection.h"

namespace pos {
namespace {

// Name of the dynamic property that every picker made by NewPicker carries.
constexpr const char* kTimeOfDay = "timeOfDay";  // seconds after midnight
// 23*3600 + 59*60 + 59 = 86399, the second just before the next midnight.
constexpr int kLastSecondOfDay = 23 * 3600 + 59 * 60 + 59;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A title written top to bottom, one character a line.
QString VerticalCaption(const QString& text) {
    QString caption;
    // Separators go only between characters: "日报表" gives 日, \r\n, 报, \r\n, 表.
    for (QChar c : text) {
        if (!caption.isEmpty())
            caption += "\r\n";  // as the console's own vertical title
        caption += c;
    }
    return caption;
}

QLabel* NewLabel(QWidget* parent, const char* text) {
    return new QLabel(QString::fromUtf8(text), parent);
}

QLineEdit* NewResult(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

// A date picker that carries a time of day the user never sees.
QDateEdit* NewPicker(QWidget* parent, const char* name, int timeOfDay) {
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat("yyyy-MM-dd");
    picker->setCalendarPopup(true);
    // Only PickerMoment reads these seconds back; the display format shows no time, so the user
    // cannot change them.
    picker->setProperty(kTimeOfDay, timeOfDay);
    return picker;
}

// One panel of the page: a narrow title panel on the left, the controls on the right.
QFrame* NewPanel(QWidget* parent, QLabel* title, QLayout* content) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* layout = new QHBoxLayout(panel);
    if (title != nullptr) {
        auto* titlePanel = new QFrame(panel);
        titlePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The caller's label is reparented into the sunken title frame so that frame's layout can
        // hold it.
        title->setParent(titlePanel);
        title->setAlignment(Qt::AlignCenter);
        title->setFont(SongFont(16, true));
        (new QVBoxLayout(titlePanel))->addWidget(title);
        layout->addWidget(titlePanel);
    }
    // Stretch factor 1 gives the controls all the width the title frame does not take; with a null
    // title the content fills the panel alone.
    layout->addLayout(content, 1);
    return panel;
}

// A row of controls, in order; a text stands for a plain label.
struct Item {
    // Both constructors are implicit, so a braced list can mix widgets and string literals, as the
    // constructor's rows do.
    Item(QWidget* w) : widget(w) {}
    Item(const char* t) : text(t) {}
    QWidget* widget = nullptr;
    const char* text = nullptr;
};

QHBoxLayout* Row(QWidget* parent, std::initializer_list<Item> items) {
    auto* row = new QHBoxLayout;
    for (const Item& item : items)
        row->addWidget(item.widget != nullptr ? item.widget : NewLabel(parent, item.text));
    // The trailing stretch keeps every row packed to the left.
    row->addStretch();
    return row;
}

void ShowFigures(const SalesFigures& f, QLineEdit* sales, QLineEdit* quantity, QLineEdit* profit) {
    sales->setText(Q(f.SalesText()));
    quantity->setText(Q(f.QuantityText()));
    profit->setText(Q(f.ProfitText()));
}

// Disables a button for the length of a run; it comes back also when the run
// ends in an error, or the report could not be asked for again.
class DisabledWhileRunning {
public:
    // Re-enabling sits in the destructor, so it happens however the enclosing handler leaves, by
    // return or by exception. Copying is deleted, so exactly one object owns each disable.
    explicit DisabledWhileRunning(QPushButton* button) : button_(button) {
        button_->setEnabled(false);
    }
    ~DisabledWhileRunning() { button_->setEnabled(true); }
    DisabledWhileRunning(const DisabledWhileRunning&) = delete;
    DisabledWhileRunning& operator=(const DisabledWhileRunning&) = delete;

private:
    QPushButton* button_;
};

}  // namespace

ReportsPage::ReportsPage(data::StationDatabases& databases, MessageBoxes& boxes, QWidget* parent)
    : QWidget(parent), databases_(databases), boxes_(boxes) {
    setObjectName("ReportsPage");

    dailyTitle = new QLabel(this);
    dailyTitle->setObjectName("dailyTitle");
    dailyTitle->setText(VerticalCaption("日报表"));
    monthlyTitle = new QLabel(this);
    monthlyTitle->setObjectName("monthlyTitle");
    monthlyTitle->setText(VerticalCaption("月报表"));
    goodsSalesTitle = new QLabel(this);
    goodsSalesTitle->setObjectName("goodsSalesTitle");
    goodsSalesTitle->setText(VerticalCaption("查询销售情况"));

    // Daily.
    dayPicker = NewPicker(this, "dayPicker", 0);
    daySalesField = NewResult(this, "daySalesField");
    dayQuantityField = NewResult(this, "dayQuantityField");
    dayProfitField = NewResult(this, "dayProfitField");
    dailyReportButton = NewConsoleButton(this, "dailyReportButton", "日结(&D)");
    auto* daily = new QVBoxLayout;
    daily->addLayout(Row(this, {"日期:", dayPicker, dailyReportButton}));
    daily->addLayout(Row(this, {"销售额:", daySalesField, "元", "数量:", dayQuantityField,
                                "利润:", dayProfitField, "元"}));

    // Monthly.
    yearField = new QLineEdit(this);
    yearField->setObjectName("yearField");
    yearField->setReadOnly(true);
    monthCombo = new QComboBox(this);
    monthCombo->setObjectName("monthCombo");
    // Index 0 is 一月, so the combo's index is the month minus one; ShowMonthlyReport passes that
    // index, 0 to 11, as it stands.
    monthCombo->addItems({"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月",
                          "十月", "十一月", "十二月"});
    monthSalesField = NewResult(this, "monthSalesField");
    monthQuantityField = NewResult(this, "monthQuantityField");
    monthProfitField = NewResult(this, "monthProfitField");
    monthlyReportButton = NewConsoleButton(this, "monthlyReportButton", "月结(&M)");
    auto* monthly = new QVBoxLayout;
    monthly->addLayout(Row(this, {yearField, "年", monthCombo, monthlyReportButton}));
    monthly->addLayout(Row(this, {"销售额:", monthSalesField, "元", "数量:", monthQuantityField,
                                  "利润:", monthProfitField, "元"}));

    // Per goods.
    goodsCodeField = new QLineEdit(this);
    goodsCodeField->setObjectName("goodsCodeField");
    goodsNameField = new QLineEdit(this);
    goodsNameField->setObjectName("goodsNameField");
    goodsFromPicker = NewPicker(this, "goodsFromPicker", 0);
    // The "to" pickers carry 86399 seconds, so a span ends at the last second of its end day and a
    // one-day span covers the whole day.
    goodsToPicker = NewPicker(this, "goodsToPicker", kLastSecondOfDay);
    goodsSalesField = NewResult(this, "goodsSalesField");
    goodsProfitField = NewResult(this, "goodsProfitField");
    goodsQuantityField = NewResult(this, "goodsQuantityField");
    goodsReportButton = NewConsoleButton(this, "goodsReportButton", "查询(&F)");
    auto* goods = new QVBoxLayout;
    goods->addLayout(Row(this, {"编码:", goodsCodeField, "商品名:", goodsNameField}));
    goods->addLayout(Row(this, {"日期:", goodsFromPicker, "至", goodsToPicker, goodsReportButton}));
    goods->addLayout(Row(this, {"销售额:", goodsSalesField, "元", "利润:", goodsProfitField, "元",
                                "数量:", goodsQuantityField}));

    // Deletion.
    deleteFromPicker = NewPicker(this, "deleteFromPicker", 0);
    deleteToPicker = NewPicker(this, "deleteToPicker", kLastSecondOfDay);
    deleteSpanButton = NewConsoleButton(this, "deleteSpanButton", "确定删除");
    auto* deletion = new QVBoxLayout;
    deletion->addLayout(Row(
        this, {"删除此时间段销售数据:", deleteFromPicker, "至", deleteToPicker, deleteSpanButton}));

    // Export and chart.
    spanFromPicker = NewPicker(this, "spanFromPicker", 0);
    spanToPicker = NewPicker(this, "spanToPicker", kLastSecondOfDay);
    exportSalesButton = NewConsoleButton(this, "exportSalesButton", "导出销售(&W)");
    salesChartButton = NewConsoleButton(this, "salesChartButton", "销售图表(&G)");
    auto* span = new QVBoxLayout;
    span->addLayout(Row(this, {"销售导出与图表:", spanFromPicker, "至", spanToPicker,
                               exportSalesButton, salesChartButton}));

    reportScopeCombo = new QComboBox(this);
    reportScopeCombo->setObjectName("reportScopeCombo");
    reportScopeCombo->addItems({"本机", "全店（所有收银台）"});
    auto* scope = Row(this, {"查询范围:", reportScopeCombo});
    // The scope choice stays hidden until SetStore names a store.
    reportScopeCombo->setVisible(false);
    // The scope row's first item is the 查询范围: label that Row made from the string; it is kept so
    // SetStore can show it together with the combo.
    scopeCaption_ = scope->itemAt(0)->widget();
    if (scopeCaption_ != nullptr)
        scopeCaption_->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(scope);
    layout->addWidget(NewPanel(this, dailyTitle, daily));
    layout->addWidget(NewPanel(this, monthlyTitle, monthly));
    layout->addWidget(NewPanel(this, goodsSalesTitle, goods));
    layout->addWidget(NewPanel(this, nullptr, deletion));
    layout->addWidget(NewPanel(this, nullptr, span));
    layout->addStretch();

    connect(dailyReportButton, &QPushButton::clicked, this, Guarded([this] { ShowDailyReport(); }));
    connect(monthlyReportButton, &QPushButton::clicked, this,
            Guarded([this] { ShowMonthlyReport(); }));
    connect(goodsReportButton, &QPushButton::clicked, this,
            Guarded([this] { ShowGoodsSalesReport(); }));
    connect(deleteSpanButton, &QPushButton::clicked, this, Guarded([this] { DeleteSpan(); }));
    connect(exportSalesButton, &QPushButton::clicked, this,
            Guarded([this] { ExportSalesOfSpan(); }));
    connect(salesChartButton, &QPushButton::clicked, this, Guarded([this] { ShowSalesChart(); }));

    // Gives every picker today's date and fills the year and month before the page is first shown.
    ResetInputs();
}

DateTime ReportsPage::PickerMoment(const QDateEdit* picker) {
    const QDate d = picker->date();
    // Midnight of the picker's date plus its stored seconds: a "to" picker on day D gives D at
    // 23:59:59, a "from" picker gives D at 00:00:00.
    return DateTime::FromCivil(d.year(), d.month(), d.day())
        .AddSeconds(picker->property(kTimeOfDay).toInt());
}

void ReportsPage::ResetInputs() {
    // now_ is read once, so every field agrees on the same moment.
    const DateTime now = now_();
    const QDate today(now.Year(), now.Month(), now.Day());
    for (QDateEdit* picker : {dayPicker, goodsFromPicker, goodsToPicker, deleteFromPicker,
                              deleteToPicker, spanFromPicker, spanToPicker})
        picker->setDate(today);
    yearField->setText(QString::number(now.Year()));
    // Month 1..12 maps onto combo index 0..11.
    monthCombo->setCurrentIndex(now.Month() - 1);
}

void ReportsPage::SetStore(const store::StoreSettings& store) {
    // A copy is kept; from here on Figures may go to the store server when 全店 is chosen.
    store_ = store;
    reportScopeCombo->setVisible(true);
    if (scopeCaption_ != nullptr)
        scopeCaption_->setVisible(true);
}

std::optional<SalesFigures> ReportsPage::Figures(
    const std::function<SalesFigures()>& thisTill,
    const std::function<SalesFigures(store::PgConnection&)>& wholeStore) {
    // Local figures when no store was set or index 0 (本机) is selected; only index 1 (全店) reaches
    // the server.
    if (!store_ || reportScopeCombo->currentIndex() == 0)
        return thisTill();
    try {
        // A new connection is made for every request; its second argument is "pos-station "
        // followed by this till's name.
        store::PgConnection pg(store_->server, "pos-station " + store_->till);
        return wholeStore(pg);
    } catch (const store::StoreError& e) {
        boxes_.Error("错误", MessageWithReason("全店的数字从门店服务器读取，服务器现在不能回答。"
                                               "本机的数字请选“本机”查看。",
                                               e.what()));
        // nullopt makes the caller skip ShowFigures, so the previous results stay in the fields.
        return std::nullopt;
    }
}

void ReportsPage::ShowDailyReport() {
    // Held to the end of the handler, so the button cannot start a second run while this one is
    // reading.
    DisabledWhileRunning running(dailyReportButton);
    const DateTime day = PickerMoment(dayPicker);
    // Both lambdas capture day by reference; Figures calls at most one of them.
    if (auto figures = Figures([&] { return DailyReport(databases_.sales, day); },
                               [&](store::PgConnection& pg) { return StoreDailyReport(pg, day); }))
        ShowFigures(*figures, daySalesField, dayQuantityField, dayProfitField);
}

void ReportsPage::ShowMonthlyReport() {
    DisabledWhileRunning running(monthlyReportButton);
    // The year comes as text from the read-only field that ResetInputs fills.
    const std::string year = yearField->text().toStdString();
    const int month = monthCombo->currentIndex();
    if (auto figures =
            Figures([&] { return MonthlyReport(databases_.sales, year, month); },
                    [&](store::PgConnection& pg) { return StoreMonthlyReport(pg, year, month); }))
        ShowFigures(*figures, monthSalesField, monthQuantityField, monthProfitField);
}

void ReportsPage::ShowGoodsSalesReport() {
    DisabledWhileRunning running(goodsReportButton);
    const std::string code = goodsCodeField->text().toStdString();
    const std::string name = goodsNameField->text().toStdString();
    const DateTime from = PickerMoment(goodsFromPicker);
    const DateTime to = PickerMoment(goodsToPicker);
    // The goods fields are laid out as sales, profit, quantity, but ShowFigures takes sales,
    // quantity, profit, so the quantity field goes second here.
    if (auto figures = Figures(
            [&] { return GoodsSalesReport(databases_.sales, code, name, from, to); },
            [&](store::PgConnection& pg) {
                return StoreGoodsSalesReport(pg, code, name, from, to);
            }))
        ShowFigures(*figures, goodsSalesField, goodsQuantityField, goodsProfitField);
}

void ReportsPage::DeleteSpan() {
    // Confirmation comes before the button is disabled; declining leaves without touching the
    // sales data.
    if (!boxes_.Ask("删除", "确定删除此时间段数据吗?"))
        return;
    DisabledWhileRunning running(deleteSpanButton);
    // Deletion always works on this till's sales database; the scope combo plays no part here.
    const RangeDeletion result = DeleteSalesOfSpan(databases_.sales, PickerMoment(deleteFromPicker),
                                                   PickerMoment(deleteToPicker));
    switch (result.outcome) {
        // An empty span ends silently, with no box.
        case RangeDeletion::Outcome::NothingInSpan:
            break;
        case RangeDeletion::Outcome::Deleted:
            boxes_.Inform("成功", "成功删除数据!");
            break;
        case RangeDeletion::Outcome::Failed:
            // The reason is the error text that the deletion result carries.
            boxes_.Error("错误", MessageWithReason("删除数据中出错!", result.error));
            break;
    }
}

}  // namespace pos
