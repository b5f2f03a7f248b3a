/*
 * Implements the goods entry page. Its fields show one goods record, and its buttons drive a
 * GoodsMaintenance for adding, changing, deleting and browsing search results, and a
 * GoodsInitialisation for the scan-based initialisation. Whether startInitialisationButton is
 * enabled is the page's mode: enabled means Enter in searchField searches, disabled means it scans
 * a barcode into the initialisation. An event filter catches Enter in that field, and
 * searchFieldKeys_ makes it act only on release. changeButton and deleteButton are enabled only
 * after a record from the results is shown, and are disabled again after steps that leave that
 * record stale.
 */
#include "backoffice/ui/goods_page.h"

#include "backoffice/ui/console_button.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "backoffice/ui/goods_search_window.h"
#include "data/station_databases.h"
#include "platform/failure_text.h"
#include "platform/message_boxes.h"
#include "platform/ui/guarded_handler.h"

namespace pos {
namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

std::string S(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// The text is taken as UTF-8. The object name lets the field be found by name.
QLineEdit* NewEdit(QWidget* parent, const char* name, const char* text = "") {
    auto* edit = new QLineEdit(QString::fromUtf8(text), parent);
    edit->setObjectName(name);
    return edit;
}

// Both the main Return key and the keypad Enter count.
bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Runs at the end of a scope, also when a handler ends in an error.
template <class F>
class AtExit {
public:
    // The call runs in the destructor, so it also runs while an exception unwinds the scope. The
    // copy is deleted so it runs once.
    explicit AtExit(F f) : f_(std::move(f)) {}
    ~AtExit() { f_(); }
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

private:
    F f_;
};

}  // namespace

// initialisation_ is given maintenance_, so maintenance_ must be built first. Their order of
// declaration in the class guarantees this.
GoodsPage::GoodsPage(data::StationDatabases& databases, MessageBoxes& boxes, QWidget* parent)
    : QWidget(parent),
      boxes_(boxes),
      goods_(databases.goods),
      maintenance_(databases.goods),
      initialisation_(databases, maintenance_) {
    setObjectName("GoodsPage");

    nameField = NewEdit(this, "nameField");
    goodsIdField = NewEdit(this, "goodsIdField");
    barcodeField = NewEdit(this, "barcodeField");
    barcode1Field = NewEdit(this, "barcode1Field");
    barcode2Field = NewEdit(this, "barcode2Field");
    unitField = NewEdit(this, "unitField");
    // The price fields start at "0", but ClearFields later leaves them empty.
    purchasePriceField = NewEdit(this, "purchasePriceField", "0");
    sellingPriceField = NewEdit(this, "sellingPriceField", "0");
    searchField = NewEdit(this, "searchField");
    searchField->setToolTip("按Enter键查找!");
    searchField->setPlaceholderText("按Enter键查找!");

    auto* fields = new QGridLayout;
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"商品名称:", nameField},      {"商品编号:", goodsIdField},  {"条码:", barcodeField},
        {"条码1:", barcode1Field},     {"条码2:", barcode2Field},    {"基本单位:", unitField},
        {"进价:", purchasePriceField}, {"售价:", sellingPriceField}, {"查找:", searchField},
    };
    // Each caption goes right-aligned in column 0, with its field in column 1, in the order of the
    // table.
    int row = 0;
    for (const auto& [caption, edit] : rows) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(edit);
        fields->addWidget(label, row, 0, Qt::AlignRight);
        fields->addWidget(edit, row, 1);
        ++row;
    }

    addButton = NewConsoleButton(this, "addButton", "增加(&A)");
    changeButton = NewConsoleButton(this, "changeButton", "修改(&E)");
    deleteButton = NewConsoleButton(this, "deleteButton", "删除(&D)");
    previousButton = NewConsoleButton(this, "previousButton", "上一条记录(&P)");
    nextButton = NewConsoleButton(this, "nextButton", "下一条记录(&N)");
    startInitialisationButton =
        NewConsoleButton(this, "startInitialisationButton", "商品初始化(&I)");
    finishInitialisationButton =
        NewConsoleButton(this, "finishInitialisationButton", "初始化完成(&F)");
    importGoodsButton = NewConsoleButton(this, "importGoodsButton", "导入商品(&L)");
    exportGoodsButton = NewConsoleButton(this, "exportGoodsButton", "导出商品(&W)");
    changeButton->setEnabled(false);
    deleteButton->setEnabled(false);
    // ReadInitialisationState at the end of the constructor sets both initialisation buttons from
    // the stored state.
    finishInitialisationButton->setEnabled(false);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {addButton, changeButton, deleteButton, previousButton, nextButton,
                           startInitialisationButton, finishInitialisationButton})
        buttons->addWidget(b);
    buttons->addSpacing(12);
    buttons->addWidget(importGoodsButton);
    buttons->addWidget(exportGoodsButton);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addStretch();
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    // The filter lets Enter in the search field be handled on release instead of reaching the
    // console's default button.
    searchField->installEventFilter(this);
    connect(addButton, &QPushButton::clicked, this, Guarded([this] { AddGoods(); }));
    connect(changeButton, &QPushButton::clicked, this, Guarded([this] { ChangeGoods(); }));
    connect(deleteButton, &QPushButton::clicked, this, Guarded([this] { DeleteGoods(); }));
    connect(previousButton, &QPushButton::clicked, this, Guarded([this] { ShowPreviousGoods(); }));
    connect(nextButton, &QPushButton::clicked, this, Guarded([this] { ShowNextGoods(); }));
    connect(startInitialisationButton, &QPushButton::clicked, this,
            Guarded([this] { StartInitialisation(); }));
    connect(finishInitialisationButton, &QPushButton::clicked, this,
            Guarded([this] { FinishInitialisation(); }));
    connect(importGoodsButton, &QPushButton::clicked, this,
            Guarded([this] { ImportGoodsFromFile(); }));
    connect(exportGoodsButton, &QPushButton::clicked, this,
            Guarded([this] { ExportGoodsToFile(); }));

    // The stored state lets a restarted station come back with an initialisation still under way.
    ReadInitialisationState();
}

void GoodsPage::ReadInitialisationState() {
    std::optional<bool> useTemp = initialisation_.StoredUseTemp();
    // The initialisation counts as under way only when a stored value exists and is false. No
    // stored row, or a true value, both mean no initialisation.
    ShowInitialising(useTemp.has_value() && !*useTemp);
}

void GoodsPage::ShowInitialising(bool initialising) {
    startInitialisationButton->setEnabled(!initialising);
    finishInitialisationButton->setEnabled(initialising);
}

// Returning true swallows both the press and the release of Enter in the search field, so nothing
// else acts on them.
bool GoodsPage::eventFilter(QObject* watched, QEvent* event) {
    return RunGuardedFilter([&] {
        if (watched == searchField &&
            (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (IsEnter(key->key())) {
                // Pressed, Enter is only kept from the console's default button;
                // it acts when let go, and only after a press in this field.
                if (event->type() == QEvent::KeyPress)
                    searchFieldKeys_.Pressed(*key);
                else if (searchFieldKeys_.Released(*key))
                    SearchOrScan();
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    });
}

void GoodsPage::SearchOrScan() {
    if (startInitialisationButton->isEnabled())
        Search();
    else
        Scan();
}

void GoodsPage::Search() {
    // The field is disabled while the search and its window run, so Enter pressed in it cannot
    // start a second search on top of the first.
    searchField->setEnabled(false);
    // The field comes back also when the search fails, or no search could follow.
    AtExit again([this] {
        searchField->setEnabled(true);
        searchField->setFocus();
    });
    // With nothing found, no window opens, and AtExit still gives the field back.
    if (!maintenance_.Search(S(searchField)))
        return;
    // Moving through the window's grid moves the result cursor, so CurrentItem is the row picked.
    // The window also gets the search field so Esc can clear it.
    GoodsSearchWindow window(maintenance_.Results(), searchField, this);
    if (window.exec() == GoodsSearchWindow::kResultYes) {
        changeButton->setEnabled(true);
        deleteButton->setEnabled(true);
        ShowCurrentItem();
    }
}

void GoodsPage::Scan() {
    // An empty field would match the goods without a main barcode.
    if (searchField->text().isEmpty())
        return;
    ScanResult result = initialisation_.Scan(S(searchField));
    if (result.outcome == ScanOutcome::NotFound) {
        boxes_.Error("错误", kScannedGoodsUnknown);
        return;
    }
    // A known barcode is shown both when newly copied and when already copied. The field is
    // cleared for the next scan.
    ShowItem(result.shown);
    searchField->clear();
    if (result.outcome == ScanOutcome::AlreadyCopied)
        boxes_.Inform("重复", kScannedGoodsCopied);
}

// code is the main barcode, price is the purchase price and price1 is the selling price, matching
// ShowItem.
GoodsFields GoodsPage::Fields() const {
    GoodsFields f;
    f.name = S(nameField);
    f.goodsId = S(goodsIdField);
    f.code = S(barcodeField);
    f.barcode1 = S(barcode1Field);
    f.barcode2 = S(barcode2Field);
    f.unit = S(unitField);
    f.price = S(purchasePriceField);
    f.price1 = S(sellingPriceField);
    return f;
}

void GoodsPage::ShowItem(const GoodsFields& item) {
    nameField->setText(Q(item.name));
    goodsIdField->setText(Q(item.goodsId));
    barcodeField->setText(Q(item.code));
    unitField->setText(Q(item.unit));
    purchasePriceField->setText(Q(item.price));
    sellingPriceField->setText(Q(item.price1));
    barcode1Field->setText(Q(item.barcode1));
    barcode2Field->setText(Q(item.barcode2));
}

void GoodsPage::ShowCurrentItem() {
    ShowItem(maintenance_.CurrentItem());
}

void GoodsPage::ClearFields() {
    for (QLineEdit* edit : {goodsIdField, barcodeField, barcode1Field, barcode2Field, nameField,
                            unitField, purchasePriceField, sellingPriceField})
        edit->clear();
}

// Every failure keeps the typed fields for correction; they are cleared only once the goods are
// added. MissingField returns without a message here.
void GoodsPage::AddGoods() {
    std::string whyNotSaved;
    switch (maintenance_.Add(Fields(), now_(), &whyNotSaved)) {
        case AddOutcome::MissingField:
            return;
        case AddOutcome::Barcode1Exists:
            boxes_.Inform("同名", kBarcode1Exists);
            return;
        case AddOutcome::Barcode2Exists:
            boxes_.Inform("同名", kBarcode2Exists);
            return;
        case AddOutcome::GoodsIdExists:
            boxes_.Show({"相同编号", kGoodsIdExists, BoxIcon::None, BoxButtons::Ok});
            return;
        case AddOutcome::SaveFailed:
            boxes_.Error("错误", MessageWithReason(kSaveFailed, whyNotSaved));
            return;
        case AddOutcome::Added:
            ClearFields();
            return;
    }
}

void GoodsPage::ChangeGoods() {
    // NoResults returns quietly: with no current record there is nothing to change.
    switch (maintenance_.Change(Fields(), now_())) {
        case ChangeOutcome::NoResults:
            return;
        case ChangeOutcome::GoodsIdMissing:
            boxes_.Error("错误", kGoodsIdNotFound);
            return;
        case ChangeOutcome::BarcodeExists:
            // Nothing was stored: the fields stay for the barcode to be mended.
            boxes_.Inform("重名", kBarcodeExists);
            return;
        case ChangeOutcome::Changed:
            break;
    }
    ClearFields();
    // deleteButton stays enabled, so the record just changed can still be deleted.
    changeButton->setEnabled(false);
}

void GoodsPage::DeleteGoods() {
    // Both a current result and a confirmed question are needed before anything is deleted.
    if (!maintenance_.HasResults())
        return;
    if (!boxes_.Ask("删除", "确定删除此记录吗？"))
        return;
    maintenance_.DeleteCurrent();
    deleteButton->setEnabled(false);
}

void GoodsPage::ShowPreviousGoods() {
    // When there is no earlier record, the page and its buttons are left unchanged; ShowNextGoods
    // follows the same rule going forward.
    if (!maintenance_.Previous())
        return;
    changeButton->setEnabled(true);
    deleteButton->setEnabled(true);
    ShowCurrentItem();
}

void GoodsPage::ShowNextGoods() {
    if (!maintenance_.Next())
        return;
    changeButton->setEnabled(true);
    deleteButton->setEnabled(true);
    ShowCurrentItem();
}

// The page shows an initialisation only once it has started: a start that
// fails leaves the page and the stored state as they were.
void GoodsPage::StartInitialisation() {
    initialisation_.Start();
    ShowInitialising(true);
    // Focus goes to the search field so the next barcode scanned lands there.
    searchField->setFocus();
}

// A failure anywhere leaves the initialisation under way, the scan kept, to
// be finished again.
void GoodsPage::FinishInitialisation() {
    // Marked finished only once answered: a station that stops while the
    // question is up comes back with the scan still under way, not dropped.
    const bool replace = boxes_.Ask("替换", kReplaceGoodsFileQuestion);
    initialisation_.StoreUseTemp(true);
    const bool replaced = initialisation_.Finish(replace);
    // The buttons return to the no-initialisation state whether or not the goods file was
    // replaced.
    ShowInitialising(false);
    // A replace was asked for, but Finish had no scan to replace the file with.
    if (replace && !replaced)
        boxes_.Inform("替换", kNoScanToReplaceWith);
    if (replaced) {
        // The goods found before stood for rows of the file that was replaced.
        changeButton->setEnabled(false);
        deleteButton->setEnabled(false);
    }
}

}  // namespace pos
