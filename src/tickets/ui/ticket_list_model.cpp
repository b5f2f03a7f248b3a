/*
 * Serves the browser's settled tickets to the ticket grid, one row at a time from
 * TicketBrowser::ListedRow, and grows with the browser's list. shown_ is the row count the view
 * has been told about; Sync and Reset bring it level with ListedCount, either by appending rows or
 * by resetting. The view itself asks for more rows through canFetchMore and fetchMore. markedRow_
 * places the current-row arrow in the vertical header.
 */
#include "tickets/ui/ticket_list_model.h"

#include "tickets/ticket_browser.h"
#include "tickets/ui/ticket_list_dialog.h"

namespace pos {
namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

TicketListModel::TicketListModel(TicketBrowser& browser, QObject* parent)
    : QAbstractTableModel(parent), browser_(browser), shown_(browser.ListedCount()) {}

QVariant TicketListModel::data(const QModelIndex& index, int role) const {
    // Rows past shown_ have not yet been announced to the view, so they get no data.
    if (!index.isValid() || index.row() >= shown_)
        return {};
    if (role == Qt::TextAlignmentRole) {
        // The number and date columns are left-aligned; the three amount columns are
        // right-aligned.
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

QVariant TicketListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section == markedRow_ ? QString(kCurrentRowMark) : QString();
    static const char* const titles[kColumns] = {"发票编号", "应收", "实收", "找零", "日期"};
    return section >= 0 && section < kColumns ? QString(titles[section]) : QString();
}

bool TicketListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !browser_.ListComplete();
}

void TicketListModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid())
        return;
    browser_.FetchMoreTickets();
    Sync();
}

void TicketListModel::Sync() {
    const int listed = browser_.ListedCount();
    // A shorter list means rows were lost, which an insert can't express, so the model resets. A
    // longer list appends the rows from shown_ to listed − 1; for example, 50 shown and 100 listed
    // inserts rows 50 to 99.
    if (listed < shown_) {
        Reset();
    } else if (listed > shown_) {
        beginInsertRows(QModelIndex(), shown_, listed - 1);
        shown_ = listed;
        endInsertRows();
    }
}

void TicketListModel::Reset() {
    beginResetModel();
    shown_ = browser_.ListedCount();
    markedRow_ = -1;
    endResetModel();
}

// Both the old and the new row headers are repainted, each only if it is a shown row, so -1
// repaints nothing on its side.
void TicketListModel::MarkCurrentRow(int row) {
    const int before = markedRow_;
    markedRow_ = row;
    for (int r : {before, row}) {
        if (r >= 0 && r < shown_)
            emit headerDataChanged(Qt::Vertical, r, r);
    }
}

}  // namespace pos
