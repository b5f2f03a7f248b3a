#include "backoffice/ui/reports_page.h"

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
#include "data/station_databases.h"
#include "platform/failure_text.h"
#include "platform/message_boxes.h"
#include "platform/ui/guarded_handler.h"
#include "platform/ui/song_font.h"

namespace pos {
namespace {

constexpr const char* kTimeOfDay = "timeOfDay";  // seconds after midnight
constexpr int kLastSecondOfDay = 23 * 3600 + 59 * 60 + 59;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A title written top to bottom, one character a line.
QString VerticalCaption(const QString& text) {
    QString caption;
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

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    // Enter in a field of the console must not press a button of the page.
    button->setAutoDefault(false);
    return button;
}

// A date picker that carries a time of day the user never sees.
QDateEdit* NewPicker(QWidget* parent, const char* name, int timeOfDay) {
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat("yyyy-MM-dd");
    picker->setCalendarPopup(true);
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
        title->setParent(titlePanel);
        title->setAlignment(Qt::AlignCenter);
        title->setFont(SongFont(16, true));
        (new QVBoxLayout(titlePanel))->addWidget(title);
        layout->addWidget(titlePanel);
    }
    layout->addLayout(content, 1);
    return panel;
}

// A row of controls, in order; a text stands for a plain label.
struct Item {
    Item(QWidget* w) : widget(w) {}
    Item(const char* t) : text(t) {}
    QWidget* widget = nullptr;
    const char* text = nullptr;
};

QHBoxLayout* Row(QWidget* parent, std::initializer_list<Item> items) {
    auto* row = new QHBoxLayout;
    for (const Item& item : items)
        row->addWidget(item.widget != nullptr ? item.widget : NewLabel(parent, item.text));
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

    Label3 = new QLabel(this);
    Label3->setObjectName("Label3");
    Label3->setText(VerticalCaption("日报表"));
    Label9 = new QLabel(this);
    Label9->setObjectName("Label9");
    Label9->setText(VerticalCaption("月报表"));
    Label16 = new QLabel(this);
    Label16->setObjectName("Label16");
    Label16->setText(VerticalCaption("查询销售情况"));

    // Daily.
    DateTimePicker1 = NewPicker(this, "DateTimePicker1", 0);
    Edit3 = NewResult(this, "Edit3");
    Edit4 = NewResult(this, "Edit4");
    Edit5 = NewResult(this, "Edit5");
    BitBtn7 = NewButton(this, "BitBtn7", "日结(&D)");
    auto* daily = new QVBoxLayout;
    daily->addLayout(Row(this, {"日期:", DateTimePicker1, BitBtn7}));
    daily->addLayout(Row(this, {"销售额:", Edit3, "元", "数量:", Edit4, "利润:", Edit5, "元"}));

    // Monthly.
    Edit6 = new QLineEdit(this);
    Edit6->setObjectName("Edit6");
    Edit6->setReadOnly(true);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox2->addItems({"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月",
                         "十月", "十一月", "十二月"});
    Edit7 = NewResult(this, "Edit7");
    Edit9 = NewResult(this, "Edit9");
    Edit8 = NewResult(this, "Edit8");
    BitBtn8 = NewButton(this, "BitBtn8", "月结(&M)");
    auto* monthly = new QVBoxLayout;
    monthly->addLayout(Row(this, {Edit6, "年", ComboBox2, BitBtn8}));
    monthly->addLayout(Row(this, {"销售额:", Edit7, "元", "数量:", Edit9, "利润:", Edit8, "元"}));

    // Per goods.
    Edit10 = new QLineEdit(this);
    Edit10->setObjectName("Edit10");
    Edit11 = new QLineEdit(this);
    Edit11->setObjectName("Edit11");
    DateTimePicker2 = NewPicker(this, "DateTimePicker2", 0);
    DateTimePicker3 = NewPicker(this, "DateTimePicker3", kLastSecondOfDay);
    Edit12 = NewResult(this, "Edit12");
    Edit13 = NewResult(this, "Edit13");
    Edit14 = NewResult(this, "Edit14");
    BitBtn5 = NewButton(this, "BitBtn5", "查询(&F)");
    auto* goods = new QVBoxLayout;
    goods->addLayout(Row(this, {"编码:", Edit10, "商品名:", Edit11}));
    goods->addLayout(Row(this, {"日期:", DateTimePicker2, "至", DateTimePicker3, BitBtn5}));
    goods->addLayout(Row(this, {"销售额:", Edit12, "元", "利润:", Edit13, "元", "数量:", Edit14}));

    // Deletion.
    DateTimePicker4 = NewPicker(this, "DateTimePicker4", 0);
    DateTimePicker5 = NewPicker(this, "DateTimePicker5", kLastSecondOfDay);
    BitBtn6 = NewButton(this, "BitBtn6", "确定删除");
    auto* deletion = new QVBoxLayout;
    deletion->addLayout(
        Row(this, {"删除此时间段销售数据:", DateTimePicker4, "至", DateTimePicker5, BitBtn6}));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewPanel(this, Label3, daily));
    layout->addWidget(NewPanel(this, Label9, monthly));
    layout->addWidget(NewPanel(this, Label16, goods));
    layout->addWidget(NewPanel(this, nullptr, deletion));
    layout->addStretch();

    connect(BitBtn7, &QPushButton::clicked, this, Guarded([this] { BitBtn7Click(); }));
    connect(BitBtn8, &QPushButton::clicked, this, Guarded([this] { BitBtn8Click(); }));
    connect(BitBtn5, &QPushButton::clicked, this, Guarded([this] { BitBtn5Click(); }));
    connect(BitBtn6, &QPushButton::clicked, this, Guarded([this] { BitBtn6Click(); }));

    ResetInputs();
}

DateTime ReportsPage::PickerMoment(const QDateEdit* picker) {
    const QDate d = picker->date();
    return DateTime::FromCivil(d.year(), d.month(), d.day())
        .AddSeconds(picker->property(kTimeOfDay).toInt());
}

void ReportsPage::ResetInputs() {
    const DateTime now = now_();
    const QDate today(now.Year(), now.Month(), now.Day());
    for (QDateEdit* picker :
         {DateTimePicker1, DateTimePicker2, DateTimePicker3, DateTimePicker4, DateTimePicker5})
        picker->setDate(today);
    Edit6->setText(QString::number(now.Year()));
    ComboBox2->setCurrentIndex(now.Month() - 1);
}

void ReportsPage::BitBtn7Click() {
    DisabledWhileRunning running(BitBtn7);
    ShowFigures(DailyReport(databases_.sales, PickerMoment(DateTimePicker1)), Edit3, Edit4, Edit5);
}

void ReportsPage::BitBtn8Click() {
    DisabledWhileRunning running(BitBtn8);
    ShowFigures(
        MonthlyReport(databases_.sales, Edit6->text().toStdString(), ComboBox2->currentIndex()),
        Edit7, Edit9, Edit8);
}

void ReportsPage::BitBtn5Click() {
    DisabledWhileRunning running(BitBtn5);
    const SalesFigures figures = GoodsSalesReport(
        databases_.sales, Edit10->text().toStdString(), Edit11->text().toStdString(),
        PickerMoment(DateTimePicker2), PickerMoment(DateTimePicker3));
    ShowFigures(figures, Edit12, Edit14, Edit13);
}

void ReportsPage::BitBtn6Click() {
    if (!boxes_.Ask("删除", "确定删除此时间段数据吗?"))
        return;
    DisabledWhileRunning running(BitBtn6);
    const RangeDeletion result = DeleteSalesOfSpan(databases_.sales, PickerMoment(DateTimePicker4),
                                                   PickerMoment(DateTimePicker5));
    switch (result.outcome) {
        case RangeDeletion::Outcome::NothingInSpan:
            break;
        case RangeDeletion::Outcome::Deleted:
            boxes_.Inform("成功", "成功删除数据!");
            break;
        case RangeDeletion::Outcome::Failed:
            boxes_.Error("错误", MessageWithReason("删除数据中出错!", result.error));
            break;
    }
}

}  // namespace pos
