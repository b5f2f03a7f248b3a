#pragma once

#include <initializer_list>

class QAbstractItemView;
class QTableView;
class QTableWidget;
class QWidget;

namespace pos {

struct GridColumn {
    const char* title;
    int width;  // pixels
};

// A table of these columns, without rows, named for lookup.
QTableWidget* NewTable(QWidget* parent, const char* name,
                       std::initializer_list<GridColumn> columns);

// A grid that only shows rows: whole rows, one at a time, never edited, and
// the current row stays marked while the focus is elsewhere.
void MakeReadOnlyGrid(QAbstractItemView* grid);

// A read-only grid that shows which row a window's field points at: every key
// belongs to that field, so the grid never takes the focus. Row numbers centred.
void MakeFollowingGrid(QTableView* grid);

}  // namespace pos
