#include "sale/ui/cashier_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "access/ui/login_window.h"
#include "app/sales_purge.h"
#include "app/startup_texts.h"
#include "app/ui/login_loop.h"
#include "backoffice/ui/console_window.h"
#include "checkout/receipt_layout.h"
#include "data/database_error.h"
#include "data/ini_file.h"
#include "platform/message_boxes.h"
#include "platform/printer_device.h"
#include "platform/ui/window_lookup.h"

namespace pos {
namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QFont SongFont(int pixels, bool bold = false) {
    QFont font;
    font.setFamilies({"宋体", "SimSun", "WenQuanYi Zen Hei", "Noto Sans CJK SC"});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

TForm1::TForm1(StationEnvironment environment, QWidget* parent)
    : QWidget(parent), env_(std::move(environment)) {
    setObjectName("TForm1");
    setWindowTitle(kCashierWindowCaption);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Label3 = new QLabel("恒远超市POS收款系统", Panel1);
    Label3->setObjectName("Label3");
    Label3->setFont(SongFont(33, true));
    Label3->setStyleSheet("color: blue");
    Label4 = new QLabel("单号:", Panel1);
    Label4->setObjectName("Label4");
    Label12 = new QLabel(Panel1);
    Label12->setObjectName("Label12");
    Label5 = new QLabel(Panel1);
    Label5->setObjectName("Label5");
    Label5->setFont(SongFont(20, true));
    auto* top = new QHBoxLayout(Panel1);
    top->addWidget(Label3);
    top->addStretch();
    top->addWidget(Label4);
    top->addWidget(Label12);
    top->addSpacing(24);
    top->addWidget(Label5);

    Label1 = new QLabel("编码/条码：", this);
    Label1->setObjectName("Label1");
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    auto* entry = new QHBoxLayout;
    entry->addWidget(Label1);
    entry->addWidget(Edit1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addStretch(1);
    layout->addLayout(entry);

    // The clock runs from the window's creation on.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start();
    Timer1Timer();
}

TForm1::~TForm1() = default;

bool TForm1::EndProgram(int exitCode) {
    exitCode_ = exitCode;
    return false;
}

bool TForm1::FormCreate() {
    MessageBoxes& boxes = *env_.boxes;

    // A second copy ends before it shows anything, splash included.
    instanceLock_ = InstanceLock::TryAcquire(env_.instanceLockFile);
    if (!instanceLock_)
        return EndProgram(0);

    if (env_.showSplash)
        env_.showSplash();

    if (env_.installedPrinters && env_.installedPrinters().empty()) {
        BoxAnswer answer =
            boxes.Show({"警告", kNoPrinterQuestion, BoxIcon::Warning, BoxButtons::YesNo});
        if (answer == BoxAnswer::Yes)
            return EndProgram(0);
    }

    try {
        data::OpenStationDatabases(databases_, env_.workDir);
    } catch (const data::DatabaseError&) {
        boxes.Error("错误", "连接数据库错误!");
        return EndProgram(1);
    }

    IniFile ini(FindSettingsFile(env_.programDir));
    settings_ = LoadStationSettings(ini);

    std::optional<data::TicketNumber> next;
    try {
        next = data::LoadNextTicketNumber(databases_.sales);
    } catch (const data::DatabaseError&) {
        next.reset();
    }
    if (!next) {
        boxes.Error("错误", "初始化票号出错,程序即将退出!");
        return EndProgram(1);
    }
    ticket_ = *next;
    Label12->setText(Q(ticket_.Text()));

    login_ = std::make_unique<TFormlogin>(databases_.sales, boxes, this);
    console_ = std::make_unique<TFormCpos>(boxes, this);

    LoginLoopEnd end = LoginLoop(
        *login_, *console_,
        [this] { console_->FillConsoleFromSettings(IniFile(FindSettingsFile(env_.programDir))); },
        [this] {
            if (QWidget* w = FindTopLevelWindowByTitle(windowTitle()))
                w->activateWindow();
        });
    // Neither window is needed again in this run, whichever way the loop ended.
    console_.reset();
    login_.reset();
    if (end != LoginLoopEnd::Cashier)
        return EndProgram(0);

    ReadyForCashier();
    return true;
}

void TForm1::ReadyForCashier() {
    Timer1->start();
    ReadDisplaySettings(IniFile(FindSettingsFile(env_.programDir)), settings_);
    ADOQuery2 = std::make_unique<data::Query>(databases_.sales);
    ADOQuery2->SetSql("select top 1 * from tick");
    ADOQuery2->Open();
    ADOQuery4 = std::make_unique<data::Query>(databases_.sales);
    ADOQuery4->SetSql("select top 1 * from maintick");
    ADOQuery4->Open();
    Edit1->clear();
    if (PrintsInstantly(settings_)) {
        try {
            PrintNextHeader();
        } catch (const PrinterError& e) {
            // A printer that is off must not keep the till from selling.
            env_.boxes->Error("错误", e.what());
        }
    }
}

void TForm1::PrintNextHeader() {
    PrinterDevice port;
    port.Open("lpt1", env_.workDir);
    port.Write(PrintHeader(settings_.PrinterWidth, settings_.CompanyName, settings_.CompanyAddress,
                           settings_.CompanyTel));
    port.Close();
}

void TForm1::Timer1Timer() {
    Label5->setText(Q(env_.now().StorageText()));
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Edit1->setFocus();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!env_.boxes->Ask("退出", "是否退出此程序?")) {
        event->ignore();
        Edit1->clear();
        Edit1->setFocus();
        return;
    }
    instanceLock_.reset();
    try {
        PurgeOldSales(databases_.sales, ReadKeepDays(IniFile(FindSettingsFile(env_.programDir))),
                      env_.now());
    } catch (const std::exception& e) {
        // The purge is one transaction: on a failure every ticket stays whole.
        env_.boxes->Error("错误", e.what());
    }
    event->accept();
}

}  // namespace pos
