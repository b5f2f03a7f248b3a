#include "tickets/ui/ticket_browser_window.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QHBoxLayout>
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

namespace pos {
namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

const char* const kCurrentRowMark = "▶";

// The keys the window acts on when they are released.
enum ReleasedKey { kNone, kEsc, kEnter, kKeypadMinus };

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

QFrame* NewPanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    return panel;
}

}  // namespace

// The settled tickets for ticketGrid: as many rows as the list has read, and more
// read when the grid is scrolled to its end.
class TicketListModel : public QAbstractTableModel {
public:
    enum Column { kNumber, kDue, kTendered, kChange, kDate, kColumns };

    TicketListModel(TicketBrowser& browser, QObject* parent)
        : QAbstractTableModel(parent), browser_(browser), shown_(browser.ListedCount()) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : shown_; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : kColumns;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= shown_)
            return {};
        if (role == Qt::TextAlignmentRole) {
            const bool amount = index.column() != kNumber && index.column() != kDate;
            return static_cast<int>((amount ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        if (role != Qt::DisplayRole)
            return {};
        // Painting must not throw: a stored value that does not read shows blank.
        try {
            const ListedTicket t = browser_.ListedRow(index.row());
            switch (index.column()) {
                case kNumber:
                    return Q(t.number);
                case kDue:
                    return Q(t.due.Format00());
                case kTendered:
                    return Q(t.tendered.Format00());
                case kChange:
                    return Q(t.change.Format00());
                default:
                    return Q(t.settledAt.StorageText());
            }
        } catch (...) {
            return QString();
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Vertical)
            return section == markedRow_ ? QString(kCurrentRowMark) : QString();
        static const char* const titles[kColumns] = {"发票编号", "应收", "实收", "找零", "日期"};
        return section >= 0 && section < kColumns ? QString(titles[section]) : QString();
    }

    bool canFetchMore(const QModelIndex& parent) const override {
        return !parent.isValid() && !browser_.ListComplete();
    }
    void fetchMore(const QModelIndex& parent) override {
        if (parent.isValid())
            return;
        browser_.FetchMoreTickets();
        Sync();
    }

    // Shows the rows the list has read since the last call.
    void Sync() {
        const int listed = browser_.ListedCount();
        if (listed < shown_) {
            Reset();
        } else if (listed > shown_) {
            beginInsertRows(QModelIndex(), shown_, listed - 1);
            shown_ = listed;
            endInsertRows();
        }
    }
    // After the list was opened again or lost a row.
    void Reset() {
        beginResetModel();
        shown_ = browser_.ListedCount();
        markedRow_ = -1;
        endResetModel();
    }
    void MarkCurrentRow(int row) {
        const int before = markedRow_;
        markedRow_ = row;
        for (int r : {before, row}) {
            if (r >= 0 && r < shown_)
                emit headerDataChanged(Qt::Vertical, r, r);
        }
    }

private:
    TicketBrowser& browser_;
    int shown_;
    int markedRow_ = -1;
};

TicketBrowserWindow::TicketBrowserWindow(data::Connection& sales, const StationSettings& settings,
                                         std::filesystem::path workDir, QWidget* parent)
    : QDialog(parent), browser_(sales), settings_(settings), workDir_(std::move(workDir)) {
    setObjectName("TicketBrowserWindow");
    setWindowTitle("单据浏览");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(SongFont(16));

    numberPanel = NewPanel(this, "numberPanel");
    numberField = new QLineEdit(numberPanel);
    numberField->setObjectName("numberField");
    auto* top = new QHBoxLayout(numberPanel);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(numberField);

    ticketGridPanel = NewPanel(this, "ticketGridPanel");
    ticketGrid = new QTableView(ticketGridPanel);
    ticketGrid->setObjectName("ticketGrid");
    listModel_ = new TicketListModel(browser_, this);
    ticketGrid->setModel(listModel_);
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
    layout->addWidget(ticketGridPanel, 1);
    layout->addWidget(linesCaption);
    layout->addWidget(linesGridPanel, 1);
    resize(621, 428);

    for (QWidget* control : {static_cast<QWidget*>(numberField), static_cast<QWidget*>(ticketGrid),
                             static_cast<QWidget*>(linesGrid)}) {
        control->installEventFilter(this);
    }
    connect(ticketGrid, &QTableView::clicked, this, [this](const QModelIndex& index) {
        RunGuarded([&] { TicketGridClicked(index.row()); });
    });

    PlaceAtCashierBottomLeft();
    ShowNewestTicket();
}

TicketBrowserWindow::~TicketBrowserWindow() = default;

void TicketBrowserWindow::ShowNewestTicket() {
    closeAllowed_ = false;
    ShowList();
    numberField->setText(Q(browser_.CurrentNumber()));
}

void TicketBrowserWindow::PlaceAtCashierBottomLeft() {
    QWidget* cashier = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (cashier == nullptr)
        return;
    const QRect outer = cashier->frameGeometry();
    const QSize own = frameGeometry().size();
    move(outer.left(), outer.bottom() + 1 - own.height());
}

void TicketBrowserWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The frame is known once shown; the place is taken again with it.
    PlaceAtCashierBottomLeft();
    numberField->setFocus();
    numberField->selectAll();
}

void TicketBrowserWindow::done(int result) {
    if (!closeAllowed_)
        return;
    QDialog::done(result);
}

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
        return QDialog::eventFilter(watched, event);
    });
}

void TicketBrowserWindow::keyPressEvent(QKeyEvent* event) {
    RunGuarded([&] {
        if (!KeyPressed(event, false))
            QDialog::keyPressEvent(event);
    });
}

void TicketBrowserWindow::keyReleaseEvent(QKeyEvent* event) {
    RunGuarded([&] {
        if (!KeyReleased(event, false))
            QDialog::keyReleaseEvent(event);
    });
}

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
            default:
                DeleteReleased();
                break;
        }
        return true;
    }
    if (inNumberField && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
        PutCursorAtNumberEnd();
        return true;
    }
    return false;
}

void TicketBrowserWindow::MoveByArrowKey(int key) {
    bool moved = false;
    try {
        moved = key == Qt::Key_Down ? browser_.MoveDown() : browser_.MoveUp();
    } catch (...) {
        ShowMovedTo();
        throw;
    }
    if (moved)
        ShowMovedTo();
}

void TicketBrowserWindow::PutCursorAtNumberEnd() {
    numberField->deselect();
    numberField->end(false);
}

void TicketBrowserWindow::EscReleased() {
    closeAllowed_ = true;
    done(kResultCancel);
}

void TicketBrowserWindow::EnterReleased() {
    const std::string box = numberField->text().toStdString();
    if (browser_.IsReprintRequest(box)) {
        // A printer failure escapes from here: the window stays open.
        browser_.Reprint(settings_, workDir_);
        closeAllowed_ = true;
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

void TicketBrowserWindow::DeleteReleased() {
    if (!browser_.HasTickets())
        return;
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

void TicketBrowserWindow::TicketGridClicked(int row) {
    bool moved = false;
    try {
        moved = browser_.MoveTo(row);
    } catch (...) {
        ShowMovedTo();
        throw;
    }
    if (moved)
        ShowMovedTo();
    else
        ShowCurrentRow();
    numberField->setFocus();
}

void TicketBrowserWindow::ShowMovedTo() {
    listModel_->Sync();
    ShowCurrentRow();
    ShowLines();
    numberField->setText(Q(browser_.CurrentNumber()));
}

void TicketBrowserWindow::ShowList() {
    listModel_->Reset();
    ShowCurrentRow();
    ShowLines();
}

void TicketBrowserWindow::ShowCurrentRow() {
    const int row = browser_.CurrentRow();
    listModel_->MarkCurrentRow(row);
    if (row < 0 || row >= listModel_->rowCount(QModelIndex())) {
        ticketGrid->clearSelection();
        return;
    }
    const QModelIndex index = listModel_->index(row, 0);
    ticketGrid->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ticketGrid->scrollTo(index);
}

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
        for (int c = 0; c < 7; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c >= 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            linesGrid->setItem(r, c, item);
        }
    }
}

}  // namespace pos
