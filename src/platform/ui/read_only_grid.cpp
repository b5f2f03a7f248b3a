#include "platform/ui/read_only_grid.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPalette>
#include <QTableView>

namespace pos {

void MakeReadOnlyGrid(QAbstractItemView* grid) {
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette palette = grid->palette();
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
