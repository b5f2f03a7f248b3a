/*
 * Builds the ticket browser window and turns its keys into moves, searches, reprints and deletes
 * on the TicketBrowser, then redraws the grids from it. Key events on the number field, the ticket
 * grid or the lines grid pass through eventFilter, and keys sent to the window itself pass through
 * keyPressEvent and keyReleaseEvent; all of them end in KeyPressed and KeyReleased. Esc, Enter and
 * keypad minus act on release, and only when pressed_ recorded their press; Up and Down in the
 * number field move at once. After each change, ShowList (full model reset) or ShowMovedTo (rows
 * appended) brings the ticket grid's selection, the lines grid and the number text back in step
 * with browser_. The window stays open until Esc or a reprint calls SetCloseAllowed(true).
 */
#include "tickets/ui/ticket_browser_window.h"

#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/number_text.h"
#include "platform/ui/guarded_handler.h"
#include "platform/ui/read_only_grid.h"
#include "platform/ui/song_font.h"
#include "tickets/ui/ticket_list_model.h"

namespace pos {
namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The keys the window acts on when they are released.
enum ReleasedKey { kNone, kEsc, kEnter, kKeypadMinus };

// Maps a key to the action taken when it is released. kNone leaves the key to the arrow handling
// in KeyPressed/KeyReleased or to the default handling. Return and keypad Enter both count as
// Enter.
ReleasedKey ReleasedKeyOf(const QKeyEvent* key) {
    switch (key->key()) {
        case Qt::Key_Escape:
            return kEsc;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kEnter;
        case Qt::Key_Minus:
            // Only the numeric keypad's "-" deletes; the main keyboard's types a "-".
            return key->modifiers().testFlag(Qt::KeypadModifier) ? kKeypadMinus : kNone;
        default:
            return kNone;
    }
}

// A raised panel frame with the given object name; the caller gives it its layout.
QFrame* NewPanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    return panel;
}

}  // namespace

// Builds the window from top to bottom: the number panel, the ticket grid fed by a TicketListModel
// over browser_, the caption, then the lines grid. It then installs the key filter and shows the
// newest ticket. The window flags leave out the minimise and maximise buttons.
TicketBrowserWindow::TicketBrowserWindow(data::Connection& sales, const ReceiptPrinter& printer,
                                         QWidget* parent)
    : TicketListDialog(parent), browser_(sales), printer_(printer) {
    setObjectName("TicketBrowserWindow");
    setWindowTitle("单据浏览");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(SongFont(16));

    AddNumberPanel(PanelLook::Raised);

    ticketGridPanel = NewPanel(this, "ticketGridPanel");
    ticketGrid = new QTableView(ticketGridPanel);
    ticketGrid->setObjectName("ticketGrid");
    // The model takes its first row count from browser_ here; ShowNewestTicket resets the model
    // again at the end of the constructor.
    listModel_ = new TicketListModel(browser_, this);
    ticketGrid->setModel(listModel_);
    // One width per model column, in TicketListModel's column order, so the array needs at least
    // kColumns entries.
    const int listWidths[] = {147, 99, 92, 93, 143};
    for (int c = 0; c < TicketListModel::kColumns; ++c)
        ticketGrid->setColumnWidth(c, listWidths[c]);
    // Not in the Tab order: every key belongs to the number box, and the grid
    // only shows which ticket is current.
    MakeFollowingGrid(ticketGrid);
    auto* middle = new QVBoxLayout(ticketGridPanel);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(ticketGrid);

    linesCaption = new QLabel("单据商品列表", this);
    linesCaption->setObjectName("linesCaption");
    linesCaption->setAlignment(Qt::AlignCenter);
    linesCaption->setFrameShape(QFrame::Panel);
    linesCaption->setFrameShadow(QFrame::Raised);

    linesGridPanel = NewPanel(this, "linesGridPanel");
    // Seven columns, matching the seven texts that ShowLines writes for each row.
    linesGrid = NewTable(linesGridPanel, "linesGrid",
                         {{"序号", 40},
                          {"商品编码", 145},
                          {"品名", 191},
                          {"单位", 37},
                          {"单价", 52},
                          {"数量", 52},
                          {"金额", 93}});
    MakeReadOnlyGrid(linesGrid);
    auto* bottom = new QVBoxLayout(linesGridPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(linesGrid);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(numberPanel);
    // The two grids share the spare height equally (stretch 1 each); the number panel and the
    // caption keep their own heights.
    layout->addWidget(ticketGridPanel, 1);
    layout->addWidget(linesCaption);
    layout->addWidget(linesGridPanel, 1);
    resize(621, 428);

    // The casts give the braced list a single element type, QWidget*, so the range-for can deduce
    // an initializer_list.
    for (QWidget* control : {static_cast<QWidget*>(numberField), static_cast<QWidget*>(ticketGrid),
                             static_cast<QWidget*>(linesGrid)}) {
        control->installEventFilter(this);
    }
    // A click carries only its row; TicketGridClicked works out what to redraw. It is wrapped in
    // RunGuarded like the window's other handlers.
    connect(ticketGrid, &QTableView::clicked, this, [this](const QModelIndex& index) {
        RunGuarded([&] { TicketGridClicked(index.row()); });
    });

    // Placed now, and again in showEvent once the real frame size is known.
    PlaceInCashierCorner(CashierCorner::BottomLeft);
    ShowNewestTicket();
}

TicketBrowserWindow::~TicketBrowserWindow() = default;

// Closing is forbidden again, the grids are redrawn from the list, and the number field gets the
// current ticket's number (empty when nothing is listed).
void TicketBrowserWindow::ShowNewestTicket() {
    SetCloseAllowed(false);
    ShowList();
    numberField->setText(Q(browser_.CurrentNumber()));
}

void TicketBrowserWindow::showEvent(QShowEvent* event) {
    TicketListDialog::showEvent(event);
    // The frame is known once shown; the place is taken again with it.
    PlaceInCashierCorner(CashierCorner::BottomLeft);
    // Focus starts in the number field with all of its text selected, so typing replaces the shown
    // number.
    numberField->setFocus();
    numberField->selectAll();
}

// Only key presses and releases on the three watched controls are diverted. Those that
// KeyPressed/KeyReleased don't take, and all other events, go on to the base filter. inNumberField
// limits arrow moves to the number field, so the grids keep their own handling of arrows.
bool TicketBrowserWindow::eventFilter(QObject* watched, QEvent* event) {
    return RunGuardedFilter([&] {
        const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (isKey && (watched == numberField || watched == ticketGrid || watched == linesGrid)) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool inNumberField = watched == numberField;
            if (event->type() == QEvent::KeyPress ? KeyPressed(key, inNumberField)
                                                  : KeyReleased(key, inNumberField)) {
                return true;
            }
        }
        return TicketListDialog::eventFilter(watched, event);
    });
}

// Keys sent to the window itself never count as being in the number field, so arrows here don't
// move the current ticket.
void TicketBrowserWindow::keyPressEvent(QKeyEvent* event) {
    RunGuarded([&] {
        if (!KeyPressed(event, false))
            TicketListDialog::keyPressEvent(event);
    });
}

void TicketBrowserWindow::keyReleaseEvent(QKeyEvent* event) {
    RunGuarded([&] {
        if (!KeyReleased(event, false))
            TicketListDialog::keyReleaseEvent(event);
    });
}

// Returns true when the key is taken. Esc, Enter and keypad minus are only recorded here. Up and
// Down in the number field move the current ticket on every press event.
bool TicketBrowserWindow::KeyPressed(QKeyEvent* key, bool inNumberField) {
    const ReleasedKey released = ReleasedKeyOf(key);
    if (released != kNone) {
        // Acted on when let go; held down, it acts once.
        pressed_.Pressed(*key);
        return true;
    }
    if (inNumberField && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
        MoveByArrowKey(key->key());
        return true;
    }
    return false;
}

// A release whose press pressed_ did not record is swallowed without acting, for example a key
// that was pressed before this window received keys.
bool TicketBrowserWindow::KeyReleased(QKeyEvent* key, bool inNumberField) {
    const ReleasedKey released = ReleasedKeyOf(key);
    if (released != kNone) {
        if (!pressed_.Released(*key))
            return true;
        switch (released) {
            case kEsc:
                EscReleased();
                break;
            case kEnter:
                EnterReleased();
                break;
            // Only kKeypadMinus reaches here, since kNone returned earlier.
            default:
                DeleteReleased();
                break;
        }
        return true;
    }
    // Releasing Up or Down removes any selection and puts the cursor at the end of the number.
    if (inNumberField && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
        PutCursorAtNumberEnd();
        return true;
    }
    return false;
}

// If the move throws, MoveCurrent redraws with ShowMovedTo before the error goes on. When the move
// succeeds, the grids are redrawn only if it returned true.
void TicketBrowserWindow::MoveByArrowKey(int key) {
    const bool moved =
        MoveCurrent([&] { return key == Qt::Key_Down ? browser_.MoveDown() : browser_.MoveUp(); },
                    [&] { ShowMovedTo(); });
    if (moved)
        ShowMovedTo();
}

void TicketBrowserWindow::PutCursorAtNumberEnd() {
    numberField->deselect();
    numberField->end(false);
}

// Allowing the close has to come first: done refuses while closeAllowed_ is false.
void TicketBrowserWindow::EscReleased() {
    SetCloseAllowed(true);
    done(kResultCancel);
}

// IsReprintRequest, applied to the field's text, decides between a reprint and a search. A reprint
// closes the window with kResultYes. A search relists the tickets and leaves the window open.
void TicketBrowserWindow::EnterReleased() {
    const std::string box = numberField->text().toStdString();
    if (browser_.IsReprintRequest(box)) {
        // A printer failure escapes from here: the window stays open.
        browser_.Reprint(printer_);
        SetCloseAllowed(true);
        done(kResultYes);
        return;
    }
    try {
        browser_.Search(box);
    } catch (...) {
        // Nothing is listed now: the grids must not offer the old rows.
        ShowList();
        throw;
    }
    ShowList();
    // The full number, so the next Enter reprints it; with nothing found the
    // text typed stays.
    if (browser_.HasTickets())
        numberField->setText(Q(browser_.CurrentNumber()));
}

// With nothing listed the key does nothing; otherwise the current ticket is deleted without
// confirmation.
void TicketBrowserWindow::DeleteReleased() {
    if (!browser_.HasTickets())
        return;
    // Kept so that, on failure, the number field is rewritten only if the current ticket changed;
    // otherwise the field keeps what it showed.
    const std::string before = browser_.CurrentNumber();
    try {
        browser_.DeleteCurrent();
    } catch (...) {
        ShowList();
        if (browser_.CurrentNumber() != before)
            numberField->setText(Q(browser_.CurrentNumber()));
        throw;
    }
    ShowList();
    // Empty when no ticket remains.
    numberField->setText(Q(browser_.CurrentNumber()));
}

// A click that moves nothing still calls ShowCurrentRow, because the view's own click selection
// may have left the current row. Either way, focus goes back to the number field.
void TicketBrowserWindow::TicketGridClicked(int row) {
    const bool moved = MoveCurrent([&] { return browser_.MoveTo(row); }, [&] { ShowMovedTo(); });
    if (moved)
        ShowMovedTo();
    else
        ShowCurrentRow();
    numberField->setFocus();
}

// Used after a move. Sync appends any rows the move read (it resets only if the list shrank), so
// the grid keeps its scroll place. Then the row mark, the lines and the number follow.
void TicketBrowserWindow::ShowMovedTo() {
    listModel_->Sync();
    ShowCurrentRow();
    ShowLines();
    numberField->setText(Q(browser_.CurrentNumber()));
}

// Used after the list is reread or loses a row. Reset also clears the row mark, which is why
// ShowCurrentRow must follow it.
void TicketBrowserWindow::ShowList() {
    listModel_->Reset();
    ShowCurrentRow();
    ShowLines();
}

// A current row of -1, or one past the rows the model shows, clears the selection instead. The
// mark is still set, so the old header arrow is removed.
void TicketBrowserWindow::ShowCurrentRow() {
    const int row = browser_.CurrentRow();
    listModel_->MarkCurrentRow(row);
    if (row < 0 || row >= listModel_->rowCount(QModelIndex())) {
        ticketGrid->clearSelection();
        return;
    }
    const QModelIndex index = listModel_->index(row, 0);
    // ClearAndSelect with Rows selects the whole row and makes it the view's current index;
    // scrollTo brings it into view.
    ticketGrid->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ticketGrid->scrollTo(index);
}

// Rebuilt from scratch on each call: clearContents deletes the old items, and setRowCount sizes
// the grid to browser_.Lines().
void TicketBrowserWindow::ShowLines() {
    const auto& lines = browser_.Lines();
    linesGrid->clearContents();
    linesGrid->setRowCount(static_cast<int>(lines.size()));
    for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
        const StoredTicketLine& line = lines[static_cast<std::size_t>(r)];
        const QString texts[] = {Q(line.lineNumber),
                                 Q(line.goodsId),
                                 Q(line.name),
                                 Q(line.unit),
                                 Q(line.unitPrice.Format00()),
                                 Q(ShortestText(line.quantity)),
                                 Q(line.amount.Format00())};
        // Columns 4 to 6 (price, quantity, amount) are right-aligned; the text columns keep the
        // default alignment.
        for (int c = 0; c < 7; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c >= 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            linesGrid->setItem(r, c, item);
        }
    }
}

}  // namespace pos
