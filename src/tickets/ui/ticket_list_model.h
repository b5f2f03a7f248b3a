#pragma once

#include <QAbstractTableModel>

namespace pos {

class TicketBrowser;

// The settled tickets for the browser's ticket grid: as many rows as the list
// has read, and more read when the grid is scrolled to its end. The current
// ticket's row header carries the mark.
class TicketListModel : public QAbstractTableModel {
public:
    enum Column { kNumber, kDue, kTendered, kChange, kDate, kColumns };

    TicketListModel(TicketBrowser& browser, QObject* parent);

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : shown_; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : kColumns;
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Shows the rows the list has read since the last call.
    void Sync();
    // After the list was opened again or lost a row.
    void Reset();
    void MarkCurrentRow(int row);

private:
    TicketBrowser& browser_;
    int shown_;
    int markedRow_ = -1;
};

}  // namespace pos
