/*
 * The cashier window builds its Qt widgets and owns a SaleDesk, which holds the current ticket,
 * the pending line and the texts to show. Key presses on the window, the code field and the line
 * list all go to HandleKeyPress and HandleKeyRelease. These turn them into desk commands or modal
 * dialogs: input, delete line, goods query, lock, held tickets, browser and payment. Commands that
 * change the desk create a ShowDeskAfter, so ShowDesk copies the desk's state back into the
 * widgets when they end, also by an exception. The ticket number counter `ticket_` is shared with
 * holding, settling and clearing, which each take the next number from it.
 */
#include "sale/ui/cashier_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "access/ui/lock_screen.h"
#include "checkout/receipt_layout.h"
#include "checkout/settlement.h"
#include "checkout/ui/payment_window.h"
#include "platform/failure_text.h"
#include "platform/message_boxes.h"
#include "platform/printer_device.h"
#include "platform/ui/guarded_handler.h"
#include "platform/ui/song_font.h"
#include "sale/ui/delete_line_dialog.h"
#include "sale/ui/goods_query_window.h"
#include "sale/ui/input_dialog.h"
#include "tickets/held_tickets.h"
#include "tickets/ui/held_tickets_window.h"
#include "tickets/ui/ticket_browser_window.h"

namespace pos {
namespace {

// Shown when SettleTicket throws PrinterFailedAfterSettlement. The sale and receipt are done, so
// the cashier is told not to collect again and is pointed to the 888 code for opening the drawer.
constexpr const char* kStoredButPrinterFailedAfterReceipt =
    "本单已结算并保存，收据已打印；之后走纸、打印下一单票头或打开钱箱时打印机出错。"
    "请勿重复收款。打印机恢复后，如需打开钱箱，请在商品编码栏输入 888 并回车。";

// QString::fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QLabel* MakePanel(QWidget* parent, const char* name) {
    QLabel* panel = MakeLabel(parent, name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return panel;
}

// True only when the key carries Qt's KeypadModifier, so a main-keyboard "-" or "+" is not taken
// as a command and is typed into the field as usual.
bool IsKeypad(const QKeyEvent* e, int key) {
    return e->key() == key && (e->modifiers() & Qt::KeypadModifier);
}

const char* const kKeyHelp =
    "\"888\" 开钱箱      \"ESC\"     清空内容     \"-\"删条目       \"+\"收银   "
    "\"TAB\"光标回到编码输入框";

// Redraws the window from the desk when it leaves scope, also when a command
// ends with an error, so the screen always shows the ticket as it is.
class ShowDeskAfter {
public:
    explicit ShowDeskAfter(CashierWindow* form) : form_(form) {}
    ~ShowDeskAfter() { form_->ShowDesk(); }
    ShowDeskAfter(const ShowDeskAfter&) = delete;
    ShowDeskAfter& operator=(const ShowDeskAfter&) = delete;

private:
    CashierWindow* form_;
};

}  // namespace

CashierWindow::CashierWindow(const StationEnvironment& environment,
                             data::StationDatabases& databases, const StationSettings& settings,
                             data::TicketNumber& ticket, std::function<void()> shutDown,
                             QWidget* parent)
    : QWidget(parent),
      env_(environment),
      databases_(databases),
      settings_(settings),
      ticket_(ticket),
      shutDown_(std::move(shutDown)),
      display_(env_.displayDevice) {
    setObjectName("CashierWindow");
    setWindowTitle(kCashierWindowCaption);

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
    // Pixel widths for the seven columns, in the order of the header labels above; the loop below
    // counts the same seven.
    const int widths[] = {30, 110, 180, 40, 95, 60, 100};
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
    // The widget is read-only and takes no focus, so the quantity changes only through the F2 or
    // menu dialog; ShowDesk writes the desk's pending quantity into it.
    pendingQuantityField = new QLineEdit("1", this);
    pendingQuantityField->setObjectName("pendingQuantityField");
    pendingQuantityField->setReadOnly(true);
    pendingQuantityField->setFocusPolicy(Qt::NoFocus);
    priceCaption = MakeLabel(this, "priceCaption", "单   价：");
    pendingPriceDisplay = MakePanel(this, "pendingPriceDisplay");
    discountCaption = MakeLabel(this, "discountCaption", "折  扣：");
    discountDisplay = MakePanel(this, "discountDisplay");
    discountDisplay->setText("100");
    percentSign = MakeLabel(this, "percentSign", "%");
    totalDisplay = MakePanel(this, "totalDisplay");
    totalDisplay->setText("￥0.00");
    QFont totalFont({"Times New Roman", "Liberation Serif", "DejaVu Serif"});
    totalFont.setPixelSize(47);
    totalFont.setBold(true);
    totalDisplay->setFont(totalFont);
    totalDisplay->setStyleSheet("color: blue; background: palette(base)");
    totalDisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totalDisplay->setMinimumWidth(300);
    goodsNameDisplay = MakeLabel(this, "goodsNameDisplay");
    unitDisplay = MakeLabel(this, "unitDisplay");
    goodsIdDisplay = MakeLabel(this, "goodsIdDisplay");
    // These labels stay hidden but are still filled by ShowDesk on every redraw.
    goodsNameDisplay->hide();
    unitDisplay->hide();
    goodsIdDisplay->hide();

    auto* fields = new QVBoxLayout;
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(codeCaption);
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
    statusBar->addWidget(statusNotePanel, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(headerPanel);
    layout->addWidget(lineList, 1);
    layout->addLayout(bottom);
    layout->addWidget(statusBar);

    // The filters send the key events of these two widgets to the window's handlers before the
    // widgets see them; a handler returning true consumes the event.
    setTabOrder(codeField, lineList);
    codeField->installEventFilter(this);
    lineList->installEventFilter(this);

    BuildCommandMenu();

    // The clock runs from the window's creation on.
    clockTimer = new QTimer(this);
    clockTimer->setObjectName("clockTimer");
    clockTimer->setInterval(1000);
    connect(clockTimer, &QTimer::timeout, this, Guarded([this] { ShowClock(); }));
    clockTimer->start();
    ShowClock();

    ticketNumberLabel->setText(Q(ticket_.Text()));
    // The desk's own ticket number is seeded from the counter so the first ShowDesk shows the same
    // number as the label set just above.
    desk_ = std::make_unique<SaleDesk>(databases_.goods, settings_, env_.workDir, display_);
    desk_->Screen().ticketNumber = ticket_.Text();
    // The first handler settles and reports through its bool whether the ticket was settled; the
    // second brings this window back to the front with an empty code field.
    payment_ = std::make_unique<PaymentWindow>(
        PaymentWindow::Handlers{[this] { return SettleFromPaymentWindow(); },
                                [this] {
                                    activateWindow();
                                    EmptyCodeField();
                                }},
        this);
}

CashierWindow::~CashierWindow() = default;

void CashierWindow::BuildCommandMenu() {
    commandMenu = new QMenu(this);
    commandMenu->setObjectName("commandMenu");
    // Every menu action runs its command and then EmptyCodeField inside one Guarded call, so the
    // field is emptied only after the command returns normally.
    auto add = [this](const char* name, const char* caption, std::function<void()> command) {
        QAction* action = commandMenu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, Guarded([this, command] {
                    command();
                    EmptyCodeField();  // every menu command ends with the code field empty
                }));
    };
    // The "&" makes the character after it the item's mnemonic, so once the menu is open the digit
    // (or "." for the last item) picks it.
    add("exitProgramItem", "&0.退出程序", [this] { close(); });
    commandMenu->addSeparator()->setObjectName("commandSeparator");
    add("quantityItem", "&1.数量", [this] { ShowInputDialog(InputQuestion::Quantity, true); });
    add("discountItem", "&2.折扣", [this] { ShowInputDialog(InputQuestion::Discount, true); });
    // The member and salesperson items have empty commands; choosing them only empties the code
    // field.
    add("memberItem", "&3.会员", [] {});
    add("salespersonItem", "&4.销售人员", [] {});
    add("unitPriceItem", "&5.单价", [this] { ShowInputDialog(InputQuestion::UnitPrice, true); });
    add("lockStationItem", "&6.系统锁定", [this] { LockStation(); });
    add("holdTicketItem", "&7.挂单", [this] { HoldTicket(); });
    add("recallHeldTicketItem", "&8.读挂单", [this] { RecallHeldTicket(); });
    add("ticketBrowserItem", "&9.显示已有的单据", [this] { OpenTicketBrowser(); });
    add("closeMenuItem", "&.退出", [] {});
}

// Restarts the clock and opens two one-row queries on the sales tables, tick and maintick. It also
// resets the pending line and zeroes the total without touching the ticket's lines, then redraws.
void CashierWindow::StartSelling() {
    clockTimer->start();
    linesWriter = std::make_unique<data::Query>(databases_.sales);
    linesWriter->SetSql("select top 1 * from tick");
    linesWriter->Open();
    headerWriter = std::make_unique<data::Query>(databases_.sales);
    headerWriter->SetSql("select top 1 * from maintick");
    headerWriter->Open();
    // The pending line is first replaced by a default one, then ResetPendingLine gives it the
    // desk's defaults ("1", 100) and clears the shown goods and the code field.
    desk_->Pending() = PendingLine();
    desk_->Ticket().TicketTotal = Money();
    desk_->ResetPendingLine();
    ShowDesk();
    if (PrintsInstantly(settings_)) {
        try {
            PrintNextHeader();
        } catch (const PrinterError& e) {
            // A printer that is off must not keep the till from selling.
            env_.boxes->Error("错误", e.what());
        }
    }
}

// Opens "lpt1" under the work directory for just this header and closes it again. A PrinterError
// leaving here is shown by StartSelling without stopping the sale.
void CashierWindow::PrintNextHeader() {
    PrinterDevice port;
    port.Open("lpt1", env_.workDir);
    port.Write(PrintHeader(settings_.PrinterWidth, settings_.CompanyName, settings_.CompanyAddress,
                           settings_.CompanyTel));
    port.Close();
}

void CashierWindow::ShowDesk() {
    const SaleScreen& screen = desk_->Screen();
    const PendingLine& pending = desk_->Pending();
    const CurrentTicket& ticket = desk_->Ticket();
    ticketNumberLabel->setText(Q(screen.ticketNumber));
    // The text is set only when it differs, so an unchanged field keeps its cursor; codeSelected
    // then selects it all so the next scan replaces it.
    if (codeField->text() != Q(screen.codeField))
        codeField->setText(Q(screen.codeField));
    if (screen.codeSelected)
        codeField->selectAll();
    pendingQuantityField->setText(Q(pending.PendingQuantity));
    pendingPriceDisplay->setText(Q(pending.PendingPrice));
    discountDisplay->setText(Q(pending.DiscountText));
    goodsNameDisplay->setText(Q(screen.goodsName));
    totalDisplay->setText(Q(screen.totalDisplay));
    unitDisplay->setText(Q(screen.unit));
    goodsIdDisplay->setText(Q(screen.goodsId));
    statusNotePanel->setText(Q(screen.statusNote));

    const auto& lines = ticket.Lines();
    // The list is synced in place: surplus rows are deleted from the end, existing rows get only
    // their changed cells, and missing rows are appended. For example, 5 rows shown and 4 lines
    // after a deletion gives one row removed and no scrolling.
    int before = lineList->topLevelItemCount();
    while (lineList->topLevelItemCount() > static_cast<int>(lines.size())) {
        delete lineList->takeTopLevelItem(lineList->topLevelItemCount() - 1);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TicketLine& line = lines[i];
        QStringList texts = {Q(line.number),    Q(line.goodsId),  Q(line.name),  Q(line.unit),
                             Q(line.unitPrice), Q(line.quantity), Q(line.amount)};
        QTreeWidgetItem* item = lineList->topLevelItem(static_cast<int>(i));
        if (item == nullptr) {
            item = new QTreeWidgetItem(lineList, texts);
        } else {
            for (int c = 0; c < 7; ++c) {
                if (item->text(c) != texts[c])
                    item->setText(c, texts[c]);
            }
        }
    }
    // A new line scrolls into view.
    if (static_cast<int>(lines.size()) > before) {
        lineList->scrollToItem(lineList->topLevelItem(lineList->topLevelItemCount() - 1));
    }
}

void CashierWindow::PullCodeField() {
    // The desk keeps its own copy of the field text; commands that read or redraw it must pull the
    // typed text first, or ShowDesk would put the older copy back.
    desk_->Screen().codeField = codeField->text().toStdString();
}

void CashierWindow::EmptyCodeField() {
    // Both the widget and the desk copy are cleared; clearing only the widget would let the next
    // ShowDesk restore the old code.
    codeField->clear();
    desk_->Screen().codeField.clear();
    codeField->setFocus();
}

bool CashierWindow::eventFilter(QObject* watched, QEvent* event) {
    // Key presses and releases from the watched widgets go through the same handlers as the
    // window's own key events. All other events keep Qt's default filtering.
    return RunGuardedFilter([&] {
        if (event->type() == QEvent::KeyPress) {
            return HandleKeyPress(static_cast<QKeyEvent*>(event), watched);
        }
        if (event->type() == QEvent::KeyRelease) {
            return HandleKeyRelease(static_cast<QKeyEvent*>(event));
        }
        return QWidget::eventFilter(watched, event);
    });
}

void CashierWindow::keyPressEvent(QKeyEvent* event) {
    RunGuarded([&] {
        if (!HandleKeyPress(event, this))
            QWidget::keyPressEvent(event);
    });
}

void CashierWindow::keyReleaseEvent(QKeyEvent* event) {
    RunGuarded([&] {
        if (!HandleKeyRelease(event))
            QWidget::keyReleaseEvent(event);
    });
}

bool CashierWindow::HandleKeyPress(QKeyEvent* event, QObject* receiver) {
    // Every press is recorded in `keys_` before anything else, so HandleKeyRelease can check the
    // matching release. Any key press hides a visible payment window.
    keys_.Pressed(*event);
    if (payment_->isVisible())
        payment_->hide();
    const int key = event->key();
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        // Inside the list the arrows are left to the list itself. From elsewhere they move the
        // focus to the first row, or to the code field when the list is empty.
        if (lineList->hasFocus() || receiver == lineList)
            return false;
        if (lineList->topLevelItemCount() > 0) {
            lineList->setFocus();
            lineList->setCurrentItem(lineList->topLevelItem(0));
        } else {
            codeField->setFocus();
        }
        return true;
    }
    if (IsKeypad(event, Qt::Key_Minus)) {
        AskWhichLineToDelete();
        return true;
    }
    // The press is consumed so "+" is not typed; the payment window opens on the release, after
    // the press has hidden any window already shown.
    if (IsKeypad(event, Qt::Key_Plus))
        return true;  // acts when released
    if (key == Qt::Key_F2) {
        ShowInputDialog(InputQuestion::Quantity, false);
        return true;
    }
    if (key == Qt::Key_F5) {
        ShowInputDialog(InputQuestion::Discount, false);
        return true;
    }
    if (key == Qt::Key_F9) {
        ShowInputDialog(InputQuestion::UnitPrice, false);
        return true;
    }
    if (key == Qt::Key_Escape) {
        ClearAllQuestion();
        return true;
    }
    // "." opens the menu only while the code field is empty, so a point typed inside a code still
    // reaches the field.
    if (event->text() == "." && codeField->text().isEmpty())
        return CommandMenuFromKey();
    // Enter acts only when it arrives through the code field's filter; Enter on the list or the
    // window falls through.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && receiver == codeField) {
        ResolveCodeField();
        return true;
    }
    return false;
}

bool CashierWindow::HandleKeyRelease(QKeyEvent* event) {
    // Only releases that `keys_` accepts are acted on. Escape's release empties the code field
    // after the clear question ran on the press; F8 only empties it.
    if (!keys_.Released(*event))
        return false;
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F8) {
        EmptyCodeField();
        return true;
    }
    if (IsKeypad(event, Qt::Key_Plus)) {
        EmptyCodeField();
        OpenPaymentWindow();
        return true;
    }
    return false;
}

// Lock: the station stays behind the lock screen until someone logs in; the
// ticket on the window is untouched.
void CashierWindow::LockStation() {
    EmptyCodeField();
    {
        // The lock screen lives in its own block so it is destroyed before the focus returns; the
        // program is ended only when `terminate` is set.
        LockScreen lock(databases_.sales, *env_.boxes, env_.programDir, this);
        lock.exec();
        if (lock.ProgramMustEnd() && env_.terminate)
            env_.terminate();
    }
    codeField->setFocus();
}

// Hold: the ticket goes to the held tables under its number (one transaction
// with the counter) and the window is ready for the next customer.
void CashierWindow::HoldTicket() {
    // Redraws on every exit, including the empty-ticket error and an exception from storing or
    // printing.
    ShowDeskAfter show(this);
    EmptyCodeField();
    if (desk_->Ticket().IsEmpty()) {
        env_.boxes->Error("挂单错误", "找不到要挂单的资料!");
        return;
    }
    HoldResult result =
        StoreHeldTicket(databases_.sales, desk_->Ticket(), desk_->Screen().ticketNumber,
                        desk_->Screen().totalDisplay, ticket_, env_.now());
    // When there is no counter row the message is shown and `terminate` is called if set. If it
    // returns, the code goes on to empty the ticket like a successful hold.
    if (result == HoldResult::NoCounterRow) {
        env_.boxes->Error("错误", "保存发票号出错,程序即将退出!");
        if (env_.terminate)
            env_.terminate();
    }
    desk_->EmptyTicket();
    // The counter is advanced only in memory here; the new number reaches the label through the
    // desk's ticketNumber when ShowDeskAfter redraws.
    ticket_.counter += 1;
    desk_->Screen().ticketNumber = ticket_.Text();
    // The hold bytes come from the settings alone and go straight to lpt1 after the ticket is
    // stored and emptied.
    std::string bytes = HoldPrintBytes(settings_);
    PrinterDevice port;
    port.Open("lpt1", env_.workDir);
    port.Write(bytes);
    port.Close();
    codeField->setFocus();
}

void CashierWindow::RecallHeldTicket() {
    EmptyCodeField();
    if (!desk_->Ticket().IsEmpty()) {
        env_.boxes->Error("读挂单错误", "上面的列表还有数据,请先保存或取消后再读挂单!");
        return;
    }
    {
        // The redraw is scoped to the dialog so it runs as soon as the dialog closes. The dialog
        // also gets a callback to redraw while it is still open, since it works on the desk
        // directly.
        ShowDeskAfter show(this);
        HeldTicketsWindow dialog(
            databases_.sales, *desk_, settings_, env_.workDir, ticket_.Text(),
            [this] { ShowDesk(); }, this);
        dialog.exec();
    }
    codeField->setFocus();
}

// The browser changes nothing of the ticket being entered, so it opens only
// when there is none.
void CashierWindow::OpenTicketBrowser() {
    EmptyCodeField();
    if (!desk_->Ticket().IsEmpty()) {
        env_.boxes->Error("错误", "请先保存或取消当前发票数据！");
        return;
    }
    {
        TicketBrowserWindow browser(databases_.sales, settings_, env_.workDir, this);
        browser.exec();
    }
    codeField->setFocus();
}

void CashierWindow::OpenPaymentWindow() {
    payment_->PlaceBeside(frameGeometry());
    payment_->Open(Q(desk_->Ticket().TicketTotal.Format00()));
}

bool CashierWindow::SettleFromPaymentWindow() {
    ShowDeskAfter show(this);
    // The three payment texts are read from the window; tendered and change are written back after
    // settling, so whatever SettleTicket left in `texts` is what the fields show.
    PaymentTexts texts{payment_->dueField->text().toStdString(),
                       payment_->tenderedField->text().toStdString(),
                       payment_->changeField->text().toStdString()};
    SettlementResult result;
    std::string whyNotStored;
    try {
        result = SettleTicket(databases_.sales, settings_, env_.workDir, *desk_, ticket_, texts,
                              env_.now(), &whyNotStored);
    } catch (const PrinterFailedAfterSettlement& e) {
        // The sale is stored: this window must not settle it again, and the
        // cashier must know not to take the money a second time.
        env_.boxes->Error("错误",
                          std::string(kStoredButPrinterFailedAfterReceipt) + "\n" + e.what());
        result = e.settled;
    }
    payment_->tenderedField->setText(Q(texts.tendered));
    payment_->changeField->setText(Q(texts.change));
    // False keeps the ticket on the desk for another try. True follows both Settled and
    // SettledWithoutCounter; in the second case the message and `terminate` come first.
    switch (result) {
        case SettlementResult::TenderNotAnAmount:
            env_.boxes->Error("错误", "\"" + texts.tendered + "\" 不是有效的金额");
            return false;
        case SettlementResult::TenderTooSmall:
            env_.boxes->Error("错误", "实收不能少于应收！请按ESC键取消信息");
            return false;
        case SettlementResult::NotStored:
            // Nothing half-stored: the ticket stays here to be settled again.
            env_.boxes->Error("错误", MessageWithReason("保存失败!", whyNotStored));
            return false;
        case SettlementResult::SettledWithoutCounter:
            env_.boxes->Error("错误", "保存发票号出错,程序即将退出!");
            if (env_.terminate)
                env_.terminate();
            break;
        case SettlementResult::Settled:
            break;
    }
    activateWindow();
    codeField->setFocus();
    return true;
}

void CashierWindow::ResolveCodeField() {
    ShowDeskAfter show(this);
    PullCodeField();
    // The window passes itself as SaleDeskWindows, so the desk can open the goods query or close
    // the station while resolving.
    desk_->ResolveGoodsCode(*this);
}

std::optional<std::string> CashierWindow::ChooseGoods() {
    GoodsQueryWindow dialog(databases_.goods, this);
    std::optional<std::string> chosen;
    // Only an exec result of 6 takes the chosen goods id; any other result returns nothing and the
    // desk stops resolving.
    if (dialog.exec() == 6)
        chosen = dialog.ChosenGoodsId();
    codeField->setFocus();
    return chosen;
}

void CashierWindow::CloseStation() {
    close();
}

void CashierWindow::ShowInputDialog(InputQuestion question, bool fromMenu) {
    ShowDeskAfter show(this);
    // The typed code is pulled first so the redraw keeps it. From F2, F5 or F9 it stays in the
    // field; from the menu the desk copy is cleared.
    PullCodeField();
    LineInputDialog dialog(question, this);
    if (dialog.exec() == LineInputDialog::kResultYes) {
        desk_->ApplyInput(question, dialog.Text().toStdString());
    }
    if (fromMenu)
        desk_->Screen().codeField.clear();
    codeField->setFocus();
}

void CashierWindow::AskWhichLineToDelete() {
    ShowDeskAfter show(this);
    PullCodeField();
    // The dialog deletes through the desk, which matches the line's number text exactly; whether a
    // line was found is not used here.
    DeleteLineDialog dialog(
        [this](const QString& number) { desk_->DeleteLineByNumber(number.toStdString()); }, this);
    if (lineList->topLevelItemCount() > 0) {
        QTreeWidgetItem* selected = lineList->currentItem();
        int index = selected != nullptr && selected->isSelected()
                        ? lineList->indexOfTopLevelItem(selected)
                        : -1;
        // The prefill is the 1-based position of the selected row, or "0" when no row is selected
        // (index -1 plus 1). For example, the third row selected gives "3".
        dialog.lineNumberField->setText(QString::number(index + 1));
    }
    dialog.exec();
    desk_->Screen().codeField.clear();
    codeField->setFocus();
}

void CashierWindow::ClearAllQuestion() {
    // A "no" answer changes nothing. A "yes" clears under the counter's current number, which is
    // the ticket's own number unless a recalled ticket is shown.
    if (!env_.boxes->Ask("清空", "是否清空?")) {
        codeField->setFocus();
        return;
    }
    ShowDeskAfter show(this);
    desk_->ClearAll(ticket_.Text());
    codeField->setFocus();
}

bool CashierWindow::CommandMenuFromKey() {
    QRect frame = frameGeometry();
    // The menu opens near the bottom right. For example, a frame at left 0, width 800 and a
    // 300-pixel total display puts it at x 630, 20 pixels above the frame's bottom.
    QPoint at(frame.left() + frame.width() - totalDisplay->width() + 130,
              frame.top() + frame.height() - 20);
    QAction* chosen = commandMenu->exec(at);
    // Without a command the point typed is an ordinary character after all.
    return chosen != nullptr;
}

void CashierWindow::ShowClock() {
    // Called once in the constructor and then every second by the clock timer, showing
    // `env_.now()` as its storage text.
    clockLabel->setText(Q(env_.now().StorageText()));
}

void CashierWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    codeField->setFocus();
}

void CashierWindow::closeEvent(QCloseEvent* event) {
    // The question defaults to No. Refusing keeps the window and empties the code field; the exit
    // menu item and CloseStation also come through here, since both call close().
    if (!env_.boxes->AskNoByDefault("退出", "是否退出此程序?")) {
        event->ignore();
        EmptyCodeField();
        return;
    }
    if (shutDown_)
        shutDown_();
    event->accept();
}

}  // namespace pos
