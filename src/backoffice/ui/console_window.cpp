/*
 * Builds and runs the administrator's console dialog. It lays out a raised title panel beside four
 * tabs and puts the settings, reports, goods and days-to-keep pages on them; the reports page gets
 * the store settings when setup names a configured store. An application-wide event filter turns
 * an F1 release inside the window into a jump to the goods search field. Every way out goes
 * through `done`, which asks for confirmation first, and `leaving_` marks that the answer was Yes
 * so that closeEvent lets the window close.
 */
#include "backoffice/ui/console_window.h"

#include "backoffice/ui/console_button.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <initializer_list>

#include "backoffice/ui/goods_page.h"
#include "backoffice/ui/keep_days_page.h"
#include "backoffice/ui/reports_page.h"
#include "backoffice/ui/settings_page.h"
#include "data/ini_file.h"
#include "data/query.h"
#include "data/station_databases.h"
#include "platform/message_boxes.h"
#include "platform/ui/guarded_handler.h"
#include "platform/ui/song_font.h"
#include "store/store_settings.h"

namespace pos {
namespace {

// These are tab indices, so they depend on the order of the addTab calls: settings 0, reports 1,
// goods 2, maintenance 3.
constexpr int kReportsPage = 1;
constexpr int kGoodsPage = 2;

// A caption written top to bottom: one character a line, lines joined by CR LF.
QString VerticalCaption(std::initializer_list<const char*> characters) {
    // For example, {"系", "统"} gives "系", CR LF, "统", with no break before the first character or
    // after the last.
    QString caption;
    for (const char* c : characters) {
        if (!caption.isEmpty())
            caption += "\r\n";
        caption += QString::fromUtf8(c);
    }
    return caption;
}

// A page filling its tab; the page brings its own margins.
void PutOnTab(QWidget* tab, QWidget* page) {
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

}  // namespace

ConsoleWindow::ConsoleWindow(data::StationDatabases& databases, StationSettings& settings,
                             const std::filesystem::path& programDir, MessageBoxes& boxes,
                             QWidget* parent)
    : QDialog(parent), databases_(databases), boxes_(boxes) {
    setObjectName("ConsoleWindow");
    setWindowTitle("恒远软件");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The frame must exist before the state is shown, because ShowTitleAndInitialisationState sets
    // goodsPage's buttons.
    BuildFrame(settings, programDir);
    // The form sees every key before its controls do.
    qApp->installEventFilter(this);
    ShowTitleAndInitialisationState();
}

void ConsoleWindow::BuildFrame(StationSettings& settings, const std::filesystem::path& programDir) {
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
    // The tabs are created without a parent; addTab makes the tab widget their parent.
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
    // A store that is not configured leaves the reports page without store settings.
    const store::StoreSetting store = store::ReadStoreSetting(IniFile(FindSettingsFile(programDir)));
    if (store.kind == store::StoreSetting::Kind::Configured)
        reportsPage->SetStore(store.settings);
    (new QVBoxLayout(reportsTab))->addWidget(reportsPage);
    goodsPage = new GoodsPage(databases_, boxes_, goodsTab);
    (new QVBoxLayout(goodsTab))->addWidget(goodsPage);

    f1HintLabel = new QLabel("F1快速回到查询框", this);
    f1HintLabel->setObjectName("f1HintLabel");
    QPalette red = f1HintLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    f1HintLabel->setPalette(red);
    backToLoginButton = NewConsoleButton(this, "backToLoginButton", "返回登陆界面(&R)");
    exitButton = NewConsoleButton(this, "exitButton", "退出(&X)");
    // Made after the frame's buttons: Tab goes from these to the settings and
    // days controls, in the order it always has.
    settingsPage = new SettingsPage(databases_.sales, settings, programDir, boxes_, settingsTab);
    PutOnTab(settingsTab, settingsPage);
    keepDaysPage = new KeepDaysPage(programDir, boxes_, maintenanceTab);
    PutOnTab(maintenanceTab, keepDaysPage);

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
    // Switching to the reports tab clears its inputs each time.
    connect(pages, &QTabWidget::currentChanged, this,
            [this](int index) { RunGuarded([&] { PageChanged(index); }); });
}

void ConsoleWindow::ShowTitleAndInitialisationState() {
    titleLabel->setText(VerticalCaption({"系", "统", "管", "理", "设", "置"}));

    // Whether a goods initialisation is under way; it may span several runs.
    data::Query q(databases_.sales);
    q.SetSql("select * from UTemp");
    q.Open();
    // The table is read as a whole and its first row decides: an empty table, or UseTemp true,
    // means no initialisation is under way, so only start is enabled; otherwise only finish is.
    bool normal = q.IsEmpty() || q.FieldByName("UseTemp").AsBool();
    goodsPage->startInitialisationButton->setEnabled(normal);
    goodsPage->finishInitialisationButton->setEnabled(!normal);
}

void ConsoleWindow::FillConsoleFromSettings(const IniFile& ini) {
    settingsPage->FillFromSettings(ini);
    keepDaysPage->FillFromSettings(ini);
}

void ConsoleWindow::PageChanged(int index) {
    if (index == kReportsPage)
        reportsPage->ResetInputs();
}

bool ConsoleWindow::JumpToGoodsSearchOnF1(QWidget* receiver, int key) {
    // Because the filter is application-wide, keys sent to widgets outside this window are passed
    // on untouched.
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
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only a key release can trigger the jump; presses and releases of other keys return
        // false, so they still reach their widgets.
        if (type == QEvent::KeyRelease && widget != nullptr)
            return JumpToGoodsSearchOnF1(widget, static_cast<QKeyEvent*>(event)->key());
        return false;
    });
}

void ConsoleWindow::showEvent(QShowEvent* event) {
    // The dialog is shown again after each login, so the flag is cleared and the next way out asks
    // again.
    leaving_ = false;
    QDialog::showEvent(event);
    // The window is maximised on every showing.
    setWindowState(windowState() | Qt::WindowMaximized);
}

void ConsoleWindow::done(int result) {
    // Answering No keeps the console open and leaves the result unset.
    if (!boxes_.AskNoByDefault("退出", "确定退出吗？"))
        return;
    // Set before closing, so that a close event arriving now is accepted without a second
    // question.
    leaving_ = true;
    QDialog::done(result);
}

void ConsoleWindow::reject() {
    // Esc and other rejections leave through the same question, with the exit result.
    done(kResultExit);
}

// The close box and Alt+F4 arrive here; they leave with the exit result.
void ConsoleWindow::closeEvent(QCloseEvent* event) {
    if (leaving_) {
        event->accept();
        return;
    }
    // The close is refused for now; `done` asks, and only a Yes closes the window.
    event->ignore();
    done(kResultExit);
}

}  // namespace pos
