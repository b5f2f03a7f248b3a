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
    ShowTitleAndInitialisationState();
}

void ConsoleWindow::BuildFrame() {
    titlePanel = new QFrame(this);
    titlePanel->setObjectName("titlePanel");
    titlePanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    titlePanel->setFont(SongFont(21, true));
    titleLabel = new QLabel(titlePanel);
    titleLabel->setObjectName("titleLabel");
    titleLabel->setAlignment(Qt::AlignCenter);
    auto* titleLayout = new QVBoxLayout(titlePanel);
    titleLayout->addWidget(titleLabel);

    pages = new QTabWidget(this);
    pages->setObjectName("pages");
    settingsTab = new QWidget;
    settingsTab->setObjectName("settingsTab");
    reportsTab = new QWidget;
    reportsTab->setObjectName("reportsTab");
    goodsTab = new QWidget;
    goodsTab->setObjectName("goodsTab");
    maintenanceTab = new QWidget;
    maintenanceTab->setObjectName("maintenanceTab");
    pages->addTab(settingsTab, "系统设置");
    pages->addTab(reportsTab, "查询帐目");
    pages->addTab(goodsTab, "商品录入");
    pages->addTab(maintenanceTab, "数据维护");

    reportsPage = new ReportsPage(databases_, boxes_, reportsTab);
    (new QVBoxLayout(reportsTab))->addWidget(reportsPage);
    goodsPage = new GoodsPage(databases_, boxes_, goodsTab);
    (new QVBoxLayout(goodsTab))->addWidget(goodsPage);

    f1HintLabel = new QLabel("F1快速回到查询框", this);
    f1HintLabel->setObjectName("f1HintLabel");
    QPalette red = f1HintLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    f1HintLabel->setPalette(red);
    backToLoginButton = NewButton(this, "backToLoginButton", "返回登陆界面(&R)");
    exitButton = NewButton(this, "exitButton", "退出(&X)");

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(f1HintLabel);
    bottom->addStretch();
    bottom->addWidget(backToLoginButton);
    bottom->addWidget(exitButton);
    auto* right = new QVBoxLayout;
    right->addWidget(pages, 1);
    right->addLayout(bottom);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(titlePanel);
    layout->addLayout(right, 1);

    connect(backToLoginButton, &QPushButton::clicked, this,
            Guarded([this] { done(kResultBackToLogin); }));
    connect(exitButton, &QPushButton::clicked, this, Guarded([this] { done(kResultExit); }));
    connect(pages, &QTabWidget::currentChanged, this,
            [this](int index) { RunGuarded([&] { PageChanged(index); }); });
}

void ConsoleWindow::BuildSettingsPage() {
    QWidget* page = settingsTab;
    auto* grid = new QGridLayout;
    int row = 0;

    grid->addWidget(RowCaption(page, "公司名称："), row, 0);
    companyNameLabel = new QLabel(page);
    companyNameLabel->setObjectName("companyNameLabel");
    companyNameLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    grid->addWidget(companyNameLabel, row++, 1);

    grid->addWidget(RowCaption(page, "地   址："), row, 0);
    addressField = new QLineEdit(page);
    addressField->setObjectName("addressField");
    grid->addWidget(addressField, row++, 1);

    grid->addWidget(RowCaption(page, "电话号码："), row, 0);
    telephoneField = new QLineEdit(page);
    telephoneField->setObjectName("telephoneField");
    grid->addWidget(telephoneField, row++, 1);

    grid->addWidget(RowCaption(page, "寺冈电子称格式:"), row, 0);
    scaleWeightRadio = NewRadio(page, "scaleWeightRadio", "重量");
    scalePriceRadio = NewRadio(page, "scalePriceRadio", "价格");
    scaleGroup_ = RadioPanel(page, grid, row++, {scaleWeightRadio, scalePriceRadio});

    grid->addWidget(RowCaption(page, "打印机设置："), row, 0, 3, 1);
    width32Radio = NewRadio(page, "width32Radio", "32行（窄）热敏打印机");
    width40Radio = NewRadio(page, "width40Radio", "40行（宽）热敏打印机");
    defaultPrinterRadio = NewRadio(page, "defaultPrinterRadio", "Windows     默认打印机");
    widthGroup_ = RadioPanel(page, grid, row++, {width32Radio, width40Radio, defaultPrinterRadio});
    printInstantlyRadio = NewRadio(page, "printInstantlyRadio", "即时打印");
    printAtSettlementRadio = NewRadio(page, "printAtSettlementRadio", "结算打印");
    printModeGroup_ = RadioPanel(page, grid, row++, {printInstantlyRadio, printAtSettlementRadio});
    autoCutRadio = NewRadio(page, "autoCutRadio", "自动切纸");
    autoCutGroup_ = RadioPanel(page, grid, row++, {autoCutRadio});

    grid->addWidget(RowCaption(page, "顾客显示屏:"), row, 0);
    com1Radio = NewRadio(page, "com1Radio", "COM1");
    com2Radio = NewRadio(page, "com2Radio", "COM2");
    com3Radio = NewRadio(page, "com3Radio", "COM3");
    com4Radio = NewRadio(page, "com4Radio", "COM4");
    noDisplayRadio = NewRadio(page, "noDisplayRadio", "不使用");
    baudCombo = new QComboBox(page);
    baudCombo->setObjectName("baudCombo");
    baudCombo->addItems({"1200", "2400", "4800", "9600"});
    baudCombo->setCurrentIndex(-1);
    portGroup_ = RadioPanel(
        page, grid, row++, {com1Radio, com2Radio, com3Radio, com4Radio, noDisplayRadio}, baudCombo);

    grid->addWidget(RowCaption(page, "钱箱:"), row, 0);
    drawerInUseRadio = NewRadio(page, "drawerInUseRadio", "使用");
    noDrawerRadio = NewRadio(page, "noDrawerRadio", "不使用");
    drawerGroup_ = RadioPanel(page, grid, row++, {drawerInUseRadio, noDrawerRadio});

    grid->addWidget(RowCaption(page, "收款金额："), row, 0);
    tenderMustCoverRadio = NewRadio(page, "tenderMustCoverRadio", "不能小于实收金额");
    tenderMayFallShortRadio = NewRadio(page, "tenderMayFallShortRadio", "可小于实收金额");
    payGroup_ = RadioPanel(page, grid, row++, {tenderMustCoverRadio, tenderMayFallShortRadio});

    adminPasswordButton = NewButton(page, "adminPasswordButton", "更改系统管理员密码(&M)");
    cashierPasswordButton = NewButton(page, "cashierPasswordButton", "更改收银员密码(&N)");
    saveSettingsButton = NewButton(page, "saveSettingsButton", "保存设置(&S)");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(adminPasswordButton);
    buttons->addWidget(cashierPasswordButton);
    buttons->addStretch();
    buttons->addWidget(saveSettingsButton);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(adminPasswordButton, &QPushButton::clicked, this,
            Guarded([this] { ChangeAdministratorPassword(); }));
    connect(cashierPasswordButton, &QPushButton::clicked, this,
            Guarded([this] { ChangeCashierPassword(); }));
    connect(saveSettingsButton, &QPushButton::clicked, this, Guarded([this] { SaveSettings(); }));
}

void ConsoleWindow::BuildDaysPage() {
    QWidget* page = maintenanceTab;
    keepLabel = new QLabel("保留", page);
    keepLabel->setObjectName("keepLabel");
    keepDaysField = new QLineEdit("30", page);
    keepDaysField->setObjectName("keepDaysField");
    daysOfDataLabel = new QLabel("天内数据", page);
    daysOfDataLabel->setObjectName("daysOfDataLabel");
    saveKeepDaysButton = NewButton(page, "saveKeepDaysButton", "保存");
    auto* line = new QHBoxLayout;
    line->addWidget(keepLabel);
    line->addWidget(keepDaysField);
    line->addWidget(daysOfDataLabel);
    line->addWidget(saveKeepDaysButton);
    line->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(line);
    layout->addStretch();
    connect(saveKeepDaysButton, &QPushButton::clicked, this, Guarded([this] { SaveKeepDays(); }));
}

void ConsoleWindow::ShowTitleAndInitialisationState() {
    titleLabel->setText(VerticalCaption({"系", "统", "管", "理", "设", "置"}));

    // Whether a goods initialisation is under way; it may span several runs.
    data::Query q(databases_.sales);
    q.SetSql("select * from UTemp");
    q.Open();
    bool normal = q.IsEmpty() || q.FieldByName("UseTemp").AsBool();
    goodsPage->startInitialisationButton->setEnabled(normal);
    goodsPage->finishInitialisationButton->setEnabled(!normal);
}

void ConsoleWindow::FillConsoleFromSettings(const IniFile& ini) {
    using namespace setup_key;
    auto read = [&ini](Key key) { return ReadSetting(ini, key); };

    if (read(kScaleLabelFormat) == kLabelCarriesWeight)
        scaleWeightRadio->setChecked(true);
    else
        scalePriceRadio->setChecked(true);

    companyNameLabel->setText(Q(read(kCompanyName)));
    addressField->setText(Q(read(kCompanyAddress)));
    telephoneField->setText(Q(read(kCompanyTel)));
    keepDaysField->setText(Q(read(kKeepDays)));

    // An unknown width leaves the group as the previous showing left it.
    if (QRadioButton* b = ButtonFor(read(kPrinterWidth), {{kWideWidth, width40Radio},
                                                          {kNarrowPrinter, width32Radio},
                                                          {kDefaultPrinter, defaultPrinterRadio}}))
        b->setChecked(true);

    if (read(kPrintMode) == kPrintInstantly)
        printInstantlyRadio->setChecked(true);
    else
        printAtSettlementRadio->setChecked(true);

    // The only way the lone auto-cut button is ever cleared.
    if (read(kAutoCutPaper) == kSettingYes)
        autoCutRadio->setChecked(true);
    else
        ClearGroup(autoCutGroup_);

    if (QRadioButton* b = ButtonFor(read(kDisplayPort), {{kPortNotUsed, noDisplayRadio},
                                                         {kCom1, com1Radio},
                                                         {kCom2, com2Radio},
                                                         {kCom3, com3Radio},
                                                         {kCom4, com4Radio}}))
        b->setChecked(true);

    baudCombo->setCurrentIndex(baudCombo->findText(Q(read(kDisplayBaud)), Qt::MatchExactly));

    if (read(kDrawerInUse) == kSettingYes)
        drawerInUseRadio->setChecked(true);
    else
        noDrawerRadio->setChecked(true);

    if (read(kTenderMayFallShort) == kSettingYes)
        tenderMayFallShortRadio->setChecked(true);
    else
        tenderMustCoverRadio->setChecked(true);
}

void ConsoleWindow::ChangeAdministratorPassword() {
    RunPasswordChange(databases_.sales, PasswordOwner::Administrator, boxes_, this);
}

void ConsoleWindow::ChangeCashierPassword() {
    RunPasswordChange(databases_.sales, PasswordOwner::Cashier, boxes_, this);
}

// Each key is written on its own, and the in-memory field follows its key at
// once: a failure stops at that key, and what memory holds is what reached the file.
void ConsoleWindow::SaveSettings() {
    using namespace setup_key;
    try {
        IniFile ini(FindSettingsFile(programDir_));
        auto write = [&ini](Key key, std::string_view value) { WriteSetting(ini, key, value); };

        write(kCompanyAddress, S(addressField->text()));
        write(kCompanyTel, S(telephoneField->text()));

        if (scaleWeightRadio->isChecked()) {
            write(kScaleLabelFormat, kLabelCarriesWeight);
            settings_.ScaleLabelFormat = kLabelCarriesWeight;
        }
        if (scalePriceRadio->isChecked()) {
            write(kScaleLabelFormat, kLabelCarriesTotalPrice);
            settings_.ScaleLabelFormat = kLabelCarriesTotalPrice;
        }

        if (QAbstractButton* b = widthGroup_->checkedButton()) {
            std::string_view width = b == width32Radio   ? kNarrowPrinter
                                     : b == width40Radio ? kWideWidth
                                                         : kDefaultPrinter;
            write(kPrinterWidth, width);
            settings_.PrinterWidth = width;
        }

        if (QAbstractButton* b = printModeGroup_->checkedButton()) {
            std::string_view mode = b == printInstantlyRadio ? kPrintInstantly : kPrintAtSettlement;
            write(kPrintMode, mode);
            settings_.PrintMode = mode;
        }

        bool cut = autoCutRadio->isChecked();
        write(kAutoCutPaper, cut ? kSettingYes : kSettingNo);
        settings_.AutoCutPaper = cut;

        if (QAbstractButton* b = portGroup_->checkedButton(); b != nullptr && b != noDisplayRadio) {
            write(kDisplayPort, b == com1Radio   ? kCom1
                                : b == com2Radio ? kCom2
                                : b == com3Radio ? kCom3
                                                 : kCom4);
        }
        write(kDisplayBaud, S(baudCombo->currentText()));
        if (noDisplayRadio->isChecked())
            write(kDisplayPort, kPortNotUsed);

        if (QAbstractButton* b = drawerGroup_->checkedButton()) {
            bool inUse = b == drawerInUseRadio;
            write(kDrawerInUse, inUse ? kSettingYes : kSettingNo);
            settings_.DrawerInUse = inUse;
        }

        if (QAbstractButton* b = payGroup_->checkedButton()) {
            bool mustCover = b == tenderMustCoverRadio;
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
void ConsoleWindow::SaveKeepDays() {
    IniFile ini(FindSettingsFile(programDir_));
    WriteSetting(ini, setup_key::kKeepDays, S(keepDaysField->text()));
    boxes_.Inform("成功", "保存成功");
}

void ConsoleWindow::PageChanged(int index) {
    if (index == kReportsPage)
        reportsPage->ResetInputs();
}

// Only whole numbers may stand in the days field: any key that leaves something
// else (the empty text included) is undone.
void ConsoleWindow::UndoIfNotWholeNumber() {
    if (!ParseInteger(S(keepDaysField->text())))
        keepDaysField->setText(lastKeepDaysText_);
}

bool ConsoleWindow::JumpToGoodsSearchOnF1(QWidget* receiver, int key) {
    if (key != Qt::Key_F1 || (receiver != this && !isAncestorOf(receiver)))
        return false;
    pages->setCurrentIndex(kGoodsPage);
    goodsPage->searchField->setFocus();
    return true;
}

bool ConsoleWindow::eventFilter(QObject* watched, QEvent* event) {
    return RunGuardedFilter([&] {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return QDialog::eventFilter(watched, event);
        // Watching the whole application: a key reaches this filter once per widget
        // it is offered to, so the days field reacts only to its own delivery.
        if (watched == keepDaysField) {
            if (type == QEvent::KeyPress)
                lastKeepDaysText_ = keepDaysField->text();
            else
                UndoIfNotWholeNumber();
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (type == QEvent::KeyRelease && widget != nullptr)
            return JumpToGoodsSearchOnF1(widget, static_cast<QKeyEvent*>(event)->key());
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
