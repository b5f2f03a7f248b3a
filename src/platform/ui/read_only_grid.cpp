/*
 * Builds and configures Qt table views. NewTable creates an empty QTableWidget with titled, sized
 * columns. MakeReadOnlyGrid sets single whole-row selection with no editing. MakeFollowingGrid
 * adds centred row numbers and takes away focus.
 */
#include "platform/ui/read_only_grid.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPalette>
#include <QTableView>
#include <QTableWidget>

namespace pos {

QTableWidget* NewTable(QWidget* parent, const char* name,
                       std::initializer_list<GridColumn> columns) {
    auto* table = new QTableWidget(0, static_cast<int>(columns.size()), parent);
    table->setObjectName(name);
    QStringList titles;
    for (const GridColumn& column : columns)
        titles << column.title;
    table->setHorizontalHeaderLabels(titles);
    int index = 0;
    // Widths follow the order of the initializer list, the same order used for the titles above.
    for (const GridColumn& column : columns)
        table->setColumnWidth(index++, column.width);
    return table;
}

void MakeReadOnlyGrid(QAbstractItemView* grid) {
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette palette = grid->palette();
    // Copies the active highlight colours into the inactive group, so the selected row looks the
    // same after the grid loses focus.
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    grid->setPalette(palette);
}

void MakeFollowingGrid(QTableView* grid) {
    MakeReadOnlyGrid(grid);
    grid->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->setFocusPolicy(Qt::NoFocus);
}

}  // namespace pos
