/*
 * Lays out the cashier window's controls once. These are a header with the title, the ticket
 * number and the clock, a seven-column line list, the code and pending fields beside the large
 * total, and a status bar with key help. Every widget is parented to the window or one of its
 * panels, so Qt deletes them with it, and each is given an object name for lookup. The window
 * installs itself as event filter on codeField and lineList, so its key rules see their keys
 * before the controls do. BuildCommandMenu fills the menu that the point key opens. Each entry
 * runs its command and then empties the code field.
 */
#include "cashier/ui/cashier_window.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/ui/guarded_handler.h"
#include "platform/ui/song_font.h"

// The cashier window's controls and its command menu, as laid out once.
namespace pos {
namespace {

// The label belongs to parent, which deletes it.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// A sunken panel frame, used for values shown rather than typed.
QLabel* MakePanel(QWidget* parent, const char* name) {
    QLabel* panel = MakeLabel(parent, name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return panel;
}

// Shown in a status-bar label fixed at 450 pixels, so the text must fit that width.
const char* const kKeyHelp =
    "\"888\" 开钱箱      \"ESC\"     清空内容     \"-\"删条目       \"+\"收银   "
    "\"TAB\"光标回到编码输入框";

}  // namespace

void CashierWindow::BuildWidgets() {
    headerPanel = new QFrame(this);
    headerPanel->setObjectName("headerPanel");
    shopTitle = MakeLabel(headerPanel, "shopTitle", "恒远超市POS收款系统");
    shopTitle->setFont(SongFont(33, true));
    shopTitle->setStyleSheet("color: blue");
    ticketNumberCaption = MakeLabel(headerPanel, "ticketNumberCaption", "单号:");
    ticketNumberLabel = MakeLabel(headerPanel, "ticketNumberLabel");
    clockLabel = MakeLabel(headerPanel, "clockLabel");
    clockLabel->setFont(SongFont(20, true));
    auto* top = new QHBoxLayout(headerPanel);
    top->addWidget(shopTitle);
    top->addStretch();
    top->addWidget(ticketNumberCaption);
    top->addWidget(ticketNumberLabel);
    top->addSpacing(24);
    top->addWidget(clockLabel);

    lineList = new QTreeWidget(this);
    lineList->setObjectName("lineList");
    lineList->setFont(SongFont(13, true));
    lineList->setRootIsDecorated(false);
    lineList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lineList->setSelectionMode(QAbstractItemView::SingleSelection);
    lineList->setHeaderLabels({"序号", "商品编码", "品名规格", "单位", "单价", "数量", "金额"});
    // One width per header label; the loop bound of 7 must match both this array and the labels.
    const int widths[] = {30, 110, 180, 40, 95, 60, 100};
    // Without stretching, each column keeps exactly the width set below.
    lineList->header()->setStretchLastSection(false);
    for (int i = 0; i < 7; ++i)
        lineList->setColumnWidth(i, widths[i]);
    // The selection stays visible when the list loses the focus.
    lineList->setStyleSheet(
        "QTreeWidget::item:selected:!active { background: palette(highlight); color: "
        "palette(highlighted-text); }");

    codeCaption = MakeLabel(this, "codeCaption", "编码/条码：");
    codeField = new QLineEdit(this);
    codeField->setObjectName("codeField");
    quantityCaption = MakeLabel(this, "quantityCaption", "数量：");
    // Starts at "1", is read-only and takes no focus, so clicks and Tab never land in it; only
    // code changes it.
    pendingQuantityField = new QLineEdit("1", this);
    pendingQuantityField->setObjectName("pendingQuantityField");
    pendingQuantityField->setReadOnly(true);
    pendingQuantityField->setFocusPolicy(Qt::NoFocus);
    priceCaption = MakeLabel(this, "priceCaption", "单   价：");
    pendingPriceDisplay = MakePanel(this, "pendingPriceDisplay");
    discountCaption = MakeLabel(this, "discountCaption", "折  扣：");
    discountDisplay = MakePanel(this, "discountDisplay");
    // Starts at 100 and is shown with the percent sign label beside it.
    discountDisplay->setText("100");
    percentSign = MakeLabel(this, "percentSign", "%");
    totalDisplay = MakePanel(this, "totalDisplay");
    totalDisplay->setText("￥0.00");
    // The families are tried in order, and the first one installed is used.
    QFont totalFont({"Times New Roman", "Liberation Serif", "DejaVu Serif"});
    totalFont.setPixelSize(47);
    totalFont.setBold(true);
    totalDisplay->setFont(totalFont);
    totalDisplay->setStyleSheet("color: blue; background: palette(base)");
    totalDisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // CommandMenuFromKey places the command menu using this label's actual width.
    totalDisplay->setMinimumWidth(300);
    goodsNameDisplay = MakeLabel(this, "goodsNameDisplay");
    unitDisplay = MakeLabel(this, "unitDisplay");
    goodsIdDisplay = MakeLabel(this, "goodsIdDisplay");
    // These three labels are created but placed in no layout and kept hidden.
    goodsNameDisplay->hide();
    unitDisplay->hide();
    goodsIdDisplay->hide();

    auto* fields = new QVBoxLayout;
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(codeCaption);
    // Stretch 1 gives the code field the row's spare width.
    codeRow->addWidget(codeField, 1);
    auto* pendingRow = new QHBoxLayout;
    pendingRow->addWidget(quantityCaption);
    pendingRow->addWidget(pendingQuantityField);
    pendingRow->addWidget(priceCaption);
    pendingRow->addWidget(pendingPriceDisplay, 1);
    pendingRow->addWidget(discountCaption);
    pendingRow->addWidget(discountDisplay);
    pendingRow->addWidget(percentSign);
    fields->addLayout(codeRow);
    fields->addLayout(pendingRow);
    auto* bottom = new QHBoxLayout;
    // The fields take the spare width, and the total keeps at least its 300-pixel minimum.
    bottom->addLayout(fields, 1);
    bottom->addWidget(totalDisplay);

    statusBar = new QStatusBar(this);
    statusBar->setObjectName("statusBar");
    statusBar->setSizeGripEnabled(false);
    keyHelpPanel = MakeLabel(statusBar, "keyHelpPanel", kKeyHelp);
    keyHelpPanel->setFixedWidth(450);
    statusNotePanel = MakeLabel(statusBar, "statusNotePanel");
    statusNotePanel->setMinimumWidth(50);
    statusBar->addWidget(keyHelpPanel);
    // The note panel takes whatever width the fixed help panel leaves.
    statusBar->addWidget(statusNotePanel, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(headerPanel);
    // The list alone stretches vertically as the window grows.
    layout->addWidget(lineList, 1);
    layout->addLayout(bottom);
    layout->addWidget(statusBar);

    setTabOrder(codeField, lineList);
    // Required for the Return, Up and Down rules: without these filters, keys typed in the two
    // controls never reach eventFilter.
    codeField->installEventFilter(this);
    lineList->installEventFilter(this);
}

void CashierWindow::BuildCommandMenu() {
    commandMenu = new QMenu(this);
    commandMenu->setObjectName("commandMenu");
    // Each entry's object name makes it findable; connecting with this as context drops the
    // connection when the window is destroyed.
    auto add = [this](const char* name, const char* caption, std::function<void()> command) {
        QAction* action = commandMenu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, Guarded([this, command] {
                    command();
                    EmptyCodeField();  // every menu command ends with the code field empty
                }));
    };
    // The & makes the following character the entry's mnemonic, so typing that digit picks the
    // entry while the menu is open.
    add("exitProgramItem", "&0.退出程序", [this] { close(); });
    commandMenu->addSeparator()->setObjectName("commandSeparator");
    add("quantityItem", "&1.数量", [this] { ShowInputDialog(InputQuestion::Quantity, true); });
    add("discountItem", "&2.折扣", [this] { ShowInputDialog(InputQuestion::Discount, true); });
    // These entries run nothing, but choosing one still empties the code field.
    add("memberItem", "&3.会员", [] {});
    add("salespersonItem", "&4.销售人员", [] {});
    add("unitPriceItem", "&5.单价", [this] { ShowInputDialog(InputQuestion::UnitPrice, true); });
    add("lockStationItem", "&6.系统锁定", [this] { LockStation(); });
    add("holdTicketItem", "&7.挂单", [this] { HoldTicket(); });
    add("recallHeldTicketItem", "&8.读挂单", [this] { RecallHeldTicket(); });
    add("ticketBrowserItem", "&9.显示已有的单据", [this] { OpenTicketBrowser(); });
    // Choosing this entry still returns an action, so the point that opened the menu is not typed.
    add("closeMenuItem", "&.退出", [] {});
}

}  // namespace pos
