#include "backoffice/ui/console_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "access/ui/password_change_window.h"
#include "backoffice/ui/goods_page.h"
#include "backoffice/ui/reports_page.h"
#include "common/number_text.h"
#include "data/ini_file.h"
#include "data/query.h"
#include "data/station_databases.h"
#include "data/station_settings.h"
#include "platform/failure_text.h"
#include "platform/message_boxes.h"
#include "platform/ui/guarded_handler.h"
#include "platform/ui/song_font.h"

namespace pos {
namespace {

constexpr int kReportsPage = 1;
constexpr int kGoodsPage = 2;

constexpr std::string_view kWideWidth = "40";
constexpr std::string_view kDefaultPrinter = "默认";
constexpr std::string_view kCom1 = "Com1";
constexpr std::string_view kCom2 = "Com2";
constexpr std::string_view kCom3 = "Com3";
constexpr std::string_view kCom4 = "Com4";

QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string S(const QString& s) {
    return s.toStdString();
}

// A caption written top to bottom: one character a line, lines joined by CR LF.
QString VerticalCaption(std::initializer_list<const char*> characters) {
    QString caption;
    for (const char* c : characters) {
        if (!caption.isEmpty())
            caption += "\r\n";
        caption += QString::fromUtf8(c);
    }
    return caption;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Enter in an edit must not press a console button.
    b->setAutoDefault(false);
    return b;
}

QRadioButton* NewRadio(QWidget* parent, const char* name, const char* caption) {
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(name);
    return r;
}

QLabel* RowCaption(QWidget* parent, const char* caption) {
    auto* label = new QLabel(caption, parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// The panel that holds one radio group, and the group itself.
QButtonGroup* RadioPanel(QWidget* parent, QGridLayout* grid, int row,
                         std::initializer_list<QRadioButton*> buttons, QWidget* extra = nullptr) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* layout = new QHBoxLayout(panel);
    auto* group = new QButtonGroup(panel);
    for (QRadioButton* b : buttons) {
        b->setParent(panel);
        layout->addWidget(b);
        group->addButton(b);
    }
    if (extra != nullptr) {
        extra->setParent(panel);
        layout->addWidget(extra);
    }
    layout->addStretch();
    grid->addWidget(panel, row, 1);
    return group;
}

// Unchecks every button of an exclusive group, which clicking cannot do.
void ClearGroup(QButtonGroup* group) {
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

// The button whose value equals the stored one, or nullptr.
QRadioButton* ButtonFor(std::string_view value,
                        std::initializer_list<std::pair<std::string_view, QRadioButton*>> table) {
    for (const auto& [text, button] : table) {
        if (value == text)
            return button;
    }
    return nullptr;
}

}  // namespace

ConsoleWindow::ConsoleWindow(data::StationDatabases& databases, StationSettings& settings,
                             std::filesystem::path programDir, MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent),
      databases_(databases),
      settings_(settings),
      programDir_(std::move(programDir)),
      boxes_(boxes) {
    setObjectName("ConsoleWindow");
    setWindowTitle("恒远软件");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    BuildFrame();
    BuildSettingsPage();
    BuildDaysPage();
    // The form sees every key before its controls do.
    qApp->installEventFilter(this);
    FormCreate();
}

void ConsoleWindow::BuildFrame() {
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFont(SongFont(21, true));
    Label1 = new QLabel(Panel1);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    auto* titleLayout = new QVBoxLayout(Panel1);
    titleLayout->addWidget(Label1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName("TabSheet2");
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName("TabSheet3");
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName("TabSheet4");
    PageControl1->addTab(TabSheet1, "系统设置");
    PageControl1->addTab(TabSheet2, "查询帐目");
    PageControl1->addTab(TabSheet3, "商品录入");
    PageControl1->addTab(TabSheet4, "数据维护");

    Reports = new ReportsPage(databases_, boxes_, TabSheet2);
    (new QVBoxLayout(TabSheet2))->addWidget(Reports);
    Goods = new GoodsPage(databases_, boxes_, TabSheet3);
    (new QVBoxLayout(TabSheet3))->addWidget(Goods);

    Label37 = new QLabel("F1快速回到查询框", this);
    Label37->setObjectName("Label37");
    QPalette red = Label37->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label37->setPalette(red);
    BitBtn9 = NewButton(this, "BitBtn9", "返回登陆界面(&R)");
    BitBtn4 = NewButton(this, "BitBtn4", "退出(&X)");

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label37);
    bottom->addStretch();
    bottom->addWidget(BitBtn9);
    bottom->addWidget(BitBtn4);
    auto* right = new QVBoxLayout;
    right->addWidget(PageControl1, 1);
    right->addLayout(bottom);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addLayout(right, 1);

    connect(BitBtn9, &QPushButton::clicked, this, Guarded([this] { done(kResultBackToLogin); }));
    connect(BitBtn4, &QPushButton::clicked, this, Guarded([this] { done(kResultExit); }));
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int index) { RunGuarded([&] { PageControl1Change(index); }); });
}

void ConsoleWindow::BuildSettingsPage() {
    QWidget* page = TabSheet1;
    auto* grid = new QGridLayout;
    int row = 0;

    grid->addWidget(RowCaption(page, "公司名称："), row, 0);
    Panel6 = new QLabel(page);
    Panel6->setObjectName("Panel6");
    Panel6->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    grid->addWidget(Panel6, row++, 1);

    grid->addWidget(RowCaption(page, "地   址："), row, 0);
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName("Edit1");
    grid->addWidget(Edit1, row++, 1);

    grid->addWidget(RowCaption(page, "电话号码："), row, 0);
    Edit2 = new QLineEdit(page);
    Edit2->setObjectName("Edit2");
    grid->addWidget(Edit2, row++, 1);

    grid->addWidget(RowCaption(page, "寺冈电子称格式:"), row, 0);
    RadioButton13 = NewRadio(page, "RadioButton13", "重量");
    RadioButton14 = NewRadio(page, "RadioButton14", "价格");
    scaleGroup_ = RadioPanel(page, grid, row++, {RadioButton13, RadioButton14});

    grid->addWidget(RowCaption(page, "打印机设置："), row, 0, 3, 1);
    RadioButton4 = NewRadio(page, "RadioButton4", "32行（窄）热敏打印机");
    RadioButton5 = NewRadio(page, "RadioButton5", "40行（宽）热敏打印机");
    RadioButton6 = NewRadio(page, "RadioButton6", "Windows     默认打印机");
    widthGroup_ = RadioPanel(page, grid, row++, {RadioButton4, RadioButton5, RadioButton6});
    RadioButton1 = NewRadio(page, "RadioButton1", "即时打印");
    RadioButton2 = NewRadio(page, "RadioButton2", "结算打印");
    printModeGroup_ = RadioPanel(page, grid, row++, {RadioButton1, RadioButton2});
    RadioButton11 = NewRadio(page, "RadioButton11", "自动切纸");
    autoCutGroup_ = RadioPanel(page, grid, row++, {RadioButton11});

    grid->addWidget(RowCaption(page, "顾客显示屏:"), row, 0);
    RadioButton3 = NewRadio(page, "RadioButton3", "COM1");
    RadioButton7 = NewRadio(page, "RadioButton7", "COM2");
    RadioButton8 = NewRadio(page, "RadioButton8", "COM3");
    RadioButton9 = NewRadio(page, "RadioButton9", "COM4");
    RadioButton10 = NewRadio(page, "RadioButton10", "不使用");
    ComboBox1 = new QComboBox(page);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->addItems({"1200", "2400", "4800", "9600"});
    ComboBox1->setCurrentIndex(-1);
    portGroup_ = RadioPanel(page, grid, row++,
                            {RadioButton3, RadioButton7, RadioButton8, RadioButton9, RadioButton10},
                            ComboBox1);

    grid->addWidget(RowCaption(page, "钱箱:"), row, 0);
    RadioButton15 = NewRadio(page, "RadioButton15", "使用");
    RadioButton16 = NewRadio(page, "RadioButton16", "不使用");
    drawerGroup_ = RadioPanel(page, grid, row++, {RadioButton15, RadioButton16});

    grid->addWidget(RowCaption(page, "收款金额："), row, 0);
    RadioButton17 = NewRadio(page, "RadioButton17", "不能小于实收金额");
    RadioButton18 = NewRadio(page, "RadioButton18", "可小于实收金额");
    payGroup_ = RadioPanel(page, grid, row++, {RadioButton17, RadioButton18});

    BitBtn1 = NewButton(page, "BitBtn1", "更改系统管理员密码(&M)");
    BitBtn2 = NewButton(page, "BitBtn2", "更改收银员密码(&N)");
    BitBtn3 = NewButton(page, "BitBtn3", "保存设置(&S)");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    buttons->addWidget(BitBtn3);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn2Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, Guarded([this] { BitBtn3Click(); }));
}

void ConsoleWindow::BuildDaysPage() {
    QWidget* page = TabSheet4;
    Label38 = new QLabel("保留", page);
    Label38->setObjectName("Label38");
    Edit24 = new QLineEdit("30", page);
    Edit24->setObjectName("Edit24");
    Label39 = new QLabel("天内数据", page);
    Label39->setObjectName("Label39");
    BitBtn17 = NewButton(page, "BitBtn17", "保存");
    auto* line = new QHBoxLayout;
    line->addWidget(Label38);
    line->addWidget(Edit24);
    line->addWidget(Label39);
    line->addWidget(BitBtn17);
    line->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(line);
    layout->addStretch();
    connect(BitBtn17, &QPushButton::clicked, this, Guarded([this] { BitBtn17Click(); }));
}

void ConsoleWindow::FormCreate() {
    Label1->setText(VerticalCaption({"系", "统", "管", "理", "设", "置"}));

    // Whether a goods initialisation is under way; it may span several runs.
    data::Query q(databases_.sales);
    q.SetSql("select * from UTemp");
    q.Open();
    bool normal = q.IsEmpty() || q.FieldByName("UseTemp").AsBool();
    Goods->BitBtn12->setEnabled(normal);
    Goods->BitBtn13->setEnabled(!normal);
}

void ConsoleWindow::FillConsoleFromSettings(const IniFile& ini) {
    using namespace setup_key;
    auto read = [&ini](Key key) { return ReadSetting(ini, key); };

    if (read(kScaleLabelFormat) == kLabelCarriesWeight)
        RadioButton13->setChecked(true);
    else
        RadioButton14->setChecked(true);

    Panel6->setText(Q(read(kCompanyName)));
    Edit1->setText(Q(read(kCompanyAddress)));
    Edit2->setText(Q(read(kCompanyTel)));
    Edit24->setText(Q(read(kKeepDays)));

    // An unknown width leaves the group as the previous showing left it.
    if (QRadioButton* b = ButtonFor(read(kPrinterWidth), {{kWideWidth, RadioButton5},
                                                          {kNarrowPrinter, RadioButton4},
                                                          {kDefaultPrinter, RadioButton6}}))
        b->setChecked(true);

    if (read(kPrintMode) == kPrintInstantly)
        RadioButton1->setChecked(true);
    else
        RadioButton2->setChecked(true);

    // The only way the lone auto-cut button is ever cleared.
    if (read(kAutoCutPaper) == kSettingYes)
        RadioButton11->setChecked(true);
    else
        ClearGroup(autoCutGroup_);

    if (QRadioButton* b = ButtonFor(read(kDisplayPort), {{kPortNotUsed, RadioButton10},
                                                         {kCom1, RadioButton3},
                                                         {kCom2, RadioButton7},
                                                         {kCom3, RadioButton8},
                                                         {kCom4, RadioButton9}}))
        b->setChecked(true);

    ComboBox1->setCurrentIndex(ComboBox1->findText(Q(read(kDisplayBaud)), Qt::MatchExactly));

    if (read(kDrawerInUse) == kSettingYes)
        RadioButton15->setChecked(true);
    else
        RadioButton16->setChecked(true);

    if (read(kTenderMayFallShort) == kSettingYes)
        RadioButton18->setChecked(true);
    else
        RadioButton17->setChecked(true);
}

void ConsoleWindow::BitBtn1Click() {
    RunPasswordChange(databases_.sales, PasswordOwner::Administrator, boxes_, this);
}

void ConsoleWindow::BitBtn2Click() {
    RunPasswordChange(databases_.sales, PasswordOwner::Cashier, boxes_, this);
}

// Each key is written on its own, and the in-memory field follows its key at
// once: a failure stops at that key, and what memory holds is what reached the file.
void ConsoleWindow::BitBtn3Click() {
    using namespace setup_key;
    try {
        IniFile ini(FindSettingsFile(programDir_));
        auto write = [&ini](Key key, std::string_view value) { WriteSetting(ini, key, value); };

        write(kCompanyAddress, S(Edit1->text()));
        write(kCompanyTel, S(Edit2->text()));

        if (RadioButton13->isChecked()) {
            write(kScaleLabelFormat, kLabelCarriesWeight);
            settings_.ScaleLabelFormat = kLabelCarriesWeight;
        }
        if (RadioButton14->isChecked()) {
            write(kScaleLabelFormat, kLabelCarriesTotalPrice);
            settings_.ScaleLabelFormat = kLabelCarriesTotalPrice;
        }

        if (QAbstractButton* b = widthGroup_->checkedButton()) {
            std::string_view width = b == RadioButton4   ? kNarrowPrinter
                                     : b == RadioButton5 ? kWideWidth
                                                         : kDefaultPrinter;
            write(kPrinterWidth, width);
            settings_.PrinterWidth = width;
        }

        if (QAbstractButton* b = printModeGroup_->checkedButton()) {
            std::string_view mode = b == RadioButton1 ? kPrintInstantly : kPrintAtSettlement;
            write(kPrintMode, mode);
            settings_.PrintMode = mode;
        }

        bool cut = RadioButton11->isChecked();
        write(kAutoCutPaper, cut ? kSettingYes : kSettingNo);
        settings_.AutoCutPaper = cut;

        if (QAbstractButton* b = portGroup_->checkedButton(); b != nullptr && b != RadioButton10) {
            write(kDisplayPort, b == RadioButton3   ? kCom1
                                : b == RadioButton7 ? kCom2
                                : b == RadioButton8 ? kCom3
                                                    : kCom4);
        }
        write(kDisplayBaud, S(ComboBox1->currentText()));
        if (RadioButton10->isChecked())
            write(kDisplayPort, kPortNotUsed);

        if (QAbstractButton* b = drawerGroup_->checkedButton()) {
            bool inUse = b == RadioButton15;
            write(kDrawerInUse, inUse ? kSettingYes : kSettingNo);
            settings_.DrawerInUse = inUse;
        }

        if (QAbstractButton* b = payGroup_->checkedButton()) {
            bool mustCover = b == RadioButton17;
            write(kTenderMayFallShort, mustCover ? kSettingNo : kSettingYes);
            settings_.TenderMustCover = mustCover;
        }
    } catch (const std::exception& e) {
        boxes_.Error("错误", MessageWithReason("保存中出错！", e.what()));
        return;
    }
    boxes_.Inform("成功", "成功保存设置！");
}

// A failed write escapes to the standard error box with its reason.
void ConsoleWindow::BitBtn17Click() {
    IniFile ini(FindSettingsFile(programDir_));
    WriteSetting(ini, setup_key::kKeepDays, S(Edit24->text()));
    boxes_.Inform("成功", "保存成功");
}

void ConsoleWindow::PageControl1Change(int index) {
    if (index == kReportsPage)
        Reports->ResetInputs();
}

// Only whole numbers may stand in the days field: any key that leaves something
// else (the empty text included) is undone.
void ConsoleWindow::Edit24KeyUp() {
    if (!ParseInteger(S(Edit24->text())))
        Edit24->setText(lastKeepDaysText_);
}

bool ConsoleWindow::FormKeyUp(QWidget* receiver, int key) {
    if (key != Qt::Key_F1 || (receiver != this && !isAncestorOf(receiver)))
        return false;
    PageControl1->setCurrentIndex(kGoodsPage);
    Goods->Edit23->setFocus();
    return true;
}

bool ConsoleWindow::eventFilter(QObject* watched, QEvent* event) {
    return RunGuardedFilter([&] {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return QDialog::eventFilter(watched, event);
        // Watching the whole application: a key reaches this filter once per widget
        // it is offered to, so the days field reacts only to its own delivery.
        if (watched == Edit24) {
            if (type == QEvent::KeyPress)
                lastKeepDaysText_ = Edit24->text();
            else
                Edit24KeyUp();
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (type == QEvent::KeyRelease && widget != nullptr)
            return FormKeyUp(widget, static_cast<QKeyEvent*>(event)->key());
        return false;
    });
}

void ConsoleWindow::showEvent(QShowEvent* event) {
    leaving_ = false;
    QDialog::showEvent(event);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void ConsoleWindow::done(int result) {
    if (!boxes_.AskNoByDefault("退出", "确定退出吗？"))
        return;
    leaving_ = true;
    QDialog::done(result);
}

void ConsoleWindow::reject() {
    done(kResultExit);
}

// The close box and Alt+F4 arrive here; they leave with the exit result.
void ConsoleWindow::closeEvent(QCloseEvent* event) {
    if (leaving_) {
        event->accept();
        return;
    }
    event->ignore();
    done(kResultExit);
}

}  // namespace pos
