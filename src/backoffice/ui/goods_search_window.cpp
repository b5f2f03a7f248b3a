/*
 * Shows the rows of a goods search Query in a read-only grid and lets the user pick one. Moving
 * the grid's current row moves the query's record, with grid rows counted from 0 and RecNo from 1.
 * When the window closes with kResultYes, the query's current record is therefore the one chosen.
 * Enter or a double click accepts; Esc clears the caller's search field and cancels. Enter and Esc
 * act only on a release that keys_ pairs with a press it saw.
 */
#include "backoffice/ui/goods_search_window.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <iterator>
#include <string>

#include "data/query.h"
#include "platform/ui/guarded_handler.h"
#include "platform/ui/read_only_grid.h"

namespace pos {
namespace {

// field is the query's field name, title is the header text, and width is in pixels.
struct Column {
    const char* field;
    const char* title;
    int width;
};

const Column kColumns[] = {
    {"GdsName", "商品名", 155}, {"GoodsID", "商品编号", 95}, {"Code", "条形码", 112},
    {"Unit", "单位", 39},       {"Price", "进价", 71},       {"Price1", "售价", 78},
};

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

GoodsSearchWindow::GoodsSearchWindow(data::Query& results, QLineEdit* searchField, QWidget* parent)
    : QDialog(parent), results_(results), searchField_(searchField) {
    setObjectName("GoodsSearchWindow");
    setWindowTitle("查找结果");

    resultsGrid = new QTableWidget(0, static_cast<int>(std::size(kColumns)), this);
    resultsGrid->setObjectName("resultsGrid");
    QStringList titles;
    for (const Column& c : kColumns)
        titles << c.title;
    resultsGrid->setHorizontalHeaderLabels(titles);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        resultsGrid->setColumnWidth(i, kColumns[i].width);
    MakeReadOnlyGrid(resultsGrid);
    // The row header is kept visible as the marker of the current row.
    resultsGrid->verticalHeader()->setVisible(true);  // the indicator column

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(resultsGrid);
    resize(600, 430);

    FillGrid();
    resultsGrid->installEventFilter(this);
    connect(resultsGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { RunGuarded([&] { FollowCurrentRow(row); }); });
    connect(resultsGrid, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { RunGuarded([this] { done(kResultYes); }); });
}

// Every field of every row is copied as text. The selection then starts at the query's record:
// RecNo 3 selects grid row 2.
void GoodsSearchWindow::FillGrid() {
    const int rows = results_.RecordCount();
    resultsGrid->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
            const std::string text = results_.FieldOfRow(r, kColumns[c].field).AsText();
            resultsGrid->setItem(r, c, new QTableWidgetItem(QString::fromStdString(text)));
        }
    }
    // An empty result has no row to select.
    if (rows > 0) {
        const int current = results_.RecNo() - 1;
        resultsGrid->setCurrentCell(current, 0);
        resultsGrid->selectRow(current);
    }
}

void GoodsSearchWindow::FollowCurrentRow(int row) {
    // Row -1 comes when no cell is current and is ignored; the query stays where it was.
    if (row >= 0 && row < results_.RecordCount())
        results_.MoveTo(row + 1);
}

// The window is centred on the parent's top-level window, or else on the primary screen's free
// area. When neither gives a valid area, the window stays where it is.
void GoodsSearchWindow::CentreOnMainWindow() {
    QRect area;
    if (parentWidget() != nullptr)
        area = parentWidget()->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid()) {
        QRect own = frameGeometry();
        own.moveCenter(area.center());
        move(own.topLeft());
    }
}

void GoodsSearchWindow::showEvent(QShowEvent* event) {
    // The base class runs first so the frame is in place before it is moved. Focus then goes to
    // the grid so keys reach the filter.
    QDialog::showEvent(event);
    CentreOnMainWindow();
    resultsGrid->setFocus();
}

bool GoodsSearchWindow::CancelOnEsc(int key) {
    if (key == Qt::Key_Escape) {
        if (searchField_ != nullptr)
            searchField_->clear();
        done(kResultCancel);
        return true;
    }
    return false;
}

// Presses of Enter and Esc are swallowed so the grid does not act on them. A release acts only
// when keys_ matches it to a press it saw.
bool GoodsSearchWindow::eventFilter(QObject* watched, QEvent* event) {
    return RunGuardedFilter([&] {
        if (watched != resultsGrid)
            return QDialog::eventFilter(watched, event);
        if (event->type() == QEvent::KeyPress) {
            // Enter and Esc act when released; pressed, the dialog would close at once.
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            keys_.Pressed(*keyEvent);
            return IsEnter(keyEvent->key()) || keyEvent->key() == Qt::Key_Escape;
        }
        if (event->type() == QEvent::KeyRelease) {
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            if (!keys_.Released(*keyEvent))
                return false;
            if (CancelOnEsc(keyEvent->key()))
                return true;
            if (IsEnter(keyEvent->key())) {
                done(kResultYes);
                return true;
            }
        }
        return false;
    });
}

// Keys that reach the dialog itself are recorded, but Enter and Esc are held back from QDialog so
// neither a default button nor its own Esc handling closes the window on the press.
void GoodsSearchWindow::keyPressEvent(QKeyEvent* event) {
    RunGuarded([&] {
        keys_.Pressed(*event);
        if (IsEnter(event->key()) || event->key() == Qt::Key_Escape)
            return;
        QDialog::keyPressEvent(event);
    });
}

void GoodsSearchWindow::keyReleaseEvent(QKeyEvent* event) {
    RunGuarded([&] {
        // Only Esc acts on release here; Enter reaching the dialog does not accept it. Everything
        // else goes on to the base class.
        if (keys_.Released(*event) && CancelOnEsc(event->key()))
            return;
        QDialog::keyReleaseEvent(event);
    });
}

}  // namespace pos
