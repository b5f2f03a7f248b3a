#include "backoffice/ui/goods_page.h"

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

QLineEdit* NewEdit(QWidget* parent, const char* name, const char* text = "") {
    auto* edit = new QLineEdit(QString::fromUtf8(text), parent);
    edit->setObjectName(name);
    return edit;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    // Enter in a field of the console must not press a button of the page.
    button->setAutoDefault(false);
    return button;
}

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Runs at the end of a scope, also when a handler ends in an error.
template <class F>
class AtExit {
public:
    explicit AtExit(F f) : f_(std::move(f)) {}
    ~AtExit() { f_(); }
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

private:
    F f_;
};

}  // namespace

GoodsPage::GoodsPage(data::StationDatabases& databases, MessageBoxes& boxes, QWidget* parent)
    : QWidget(parent),
      boxes_(boxes),
      maintenance_(databases.goods),
      initialisation_(databases, maintenance_) {
    setObjectName("GoodsPage");

    Edit19 = NewEdit(this, "Edit19");
    Edit15 = NewEdit(this, "Edit15");
    Edit16 = NewEdit(this, "Edit16");
    Edit17 = NewEdit(this, "Edit17");
    Edit18 = NewEdit(this, "Edit18");
    Edit20 = NewEdit(this, "Edit20");
    Edit21 = NewEdit(this, "Edit21", "0");
    Edit22 = NewEdit(this, "Edit22", "0");
    Edit23 = NewEdit(this, "Edit23");
    Edit23->setToolTip("按Enter键查找!");
    Edit23->setPlaceholderText("按Enter键查找!");

    auto* fields = new QGridLayout;
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"商品名称:", Edit19}, {"商品编号:", Edit15}, {"条码:", Edit16},
        {"条码1:", Edit17},    {"条码2:", Edit18},    {"基本单位:", Edit20},
        {"进价:", Edit21},     {"售价:", Edit22},     {"查找:", Edit23},
    };
    int row = 0;
    for (const auto& [caption, edit] : rows) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(edit);
        fields->addWidget(label, row, 0, Qt::AlignRight);
        fields->addWidget(edit, row, 1);
        ++row;
    }

    BitBtn10 = NewButton(this, "BitBtn10", "增加(&A)");
    BitBtn11 = NewButton(this, "BitBtn11", "修改(&E)");
    BitBtn14 = NewButton(this, "BitBtn14", "删除(&D)");
    BitBtn15 = NewButton(this, "BitBtn15", "上一条记录(&P)");
    BitBtn16 = NewButton(this, "BitBtn16", "下一条记录(&N)");
    BitBtn12 = NewButton(this, "BitBtn12", "商品初始化(&I)");
    BitBtn13 = NewButton(this, "BitBtn13", "初始化完成(&F)");
    BitBtn11->setEnabled(false);
    BitBtn14->setEnabled(false);
    BitBtn13->setEnabled(false);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {BitBtn10, BitBtn11, BitBtn14, BitBtn15, BitBtn16, BitBtn12, BitBtn13})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addStretch();
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    Edit23->installEventFilter(this);
    connect(BitBtn10, &QPushButton::clicked, this, Guarded([this] { BitBtn10Click(); }));
    connect(BitBtn11, &QPushButton::clicked, this, Guarded([this] { BitBtn11Click(); }));
    connect(BitBtn14, &QPushButton::clicked, this, Guarded([this] { BitBtn14Click(); }));
    connect(BitBtn15, &QPushButton::clicked, this, Guarded([this] { BitBtn15Click(); }));
    connect(BitBtn16, &QPushButton::clicked, this, Guarded([this] { BitBtn16Click(); }));
    connect(BitBtn12, &QPushButton::clicked, this, Guarded([this] { BitBtn12Click(); }));
    connect(BitBtn13, &QPushButton::clicked, this, Guarded([this] { BitBtn13Click(); }));

    ReadInitialisationState();
}

void GoodsPage::ReadInitialisationState() {
    std::optional<bool> useTemp = initialisation_.StoredUseTemp();
    ShowInitialising(useTemp.has_value() && !*useTemp);
}

void GoodsPage::ShowInitialising(bool initialising) {
    BitBtn12->setEnabled(!initialising);
    BitBtn13->setEnabled(initialising);
}

bool GoodsPage::eventFilter(QObject* watched, QEvent* event) {
    return RunGuardedFilter([&] {
        if (watched == Edit23 &&
            (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (IsEnter(key->key())) {
                // Pressed, Enter is only kept from the console's default button;
                // it acts when let go, and only after a press in this field.
                if (event->type() == QEvent::KeyPress)
                    searchFieldKeys_.Pressed(*key);
                else if (searchFieldKeys_.Released(*key))
                    Edit23KeyUp();
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    });
}

void GoodsPage::Edit23KeyUp() {
    if (BitBtn12->isEnabled())
        Search();
    else
        Scan();
}

void GoodsPage::Search() {
    Edit23->setEnabled(false);
    // The field comes back also when the search fails, or no search could follow.
    AtExit again([this] {
        Edit23->setEnabled(true);
        Edit23->setFocus();
    });
    if (!maintenance_.Search(S(Edit23)))
        return;
    GoodsSearchWindow window(maintenance_.Results(), Edit23, this);
    if (window.exec() == GoodsSearchWindow::kResultYes) {
        BitBtn11->setEnabled(true);
        BitBtn14->setEnabled(true);
        ShowCurrentItem();
    }
}

void GoodsPage::Scan() {
    // An empty field would match the goods without a main barcode.
    if (Edit23->text().isEmpty())
        return;
    ScanResult result = initialisation_.Scan(S(Edit23));
    if (result.outcome == ScanOutcome::NotFound) {
        boxes_.Error("错误", kScannedGoodsUnknown);
        return;
    }
    ShowItem(result.shown);
    Edit23->clear();
    if (result.outcome == ScanOutcome::AlreadyCopied)
        boxes_.Inform("重复", kScannedGoodsCopied);
}

GoodsFields GoodsPage::Fields() const {
    GoodsFields f;
    f.name = S(Edit19);
    f.goodsId = S(Edit15);
    f.code = S(Edit16);
    f.barcode1 = S(Edit17);
    f.barcode2 = S(Edit18);
    f.unit = S(Edit20);
    f.price = S(Edit21);
    f.price1 = S(Edit22);
    return f;
}

void GoodsPage::ShowItem(const GoodsFields& item) {
    Edit19->setText(Q(item.name));
    Edit15->setText(Q(item.goodsId));
    Edit16->setText(Q(item.code));
    Edit20->setText(Q(item.unit));
    Edit21->setText(Q(item.price));
    Edit22->setText(Q(item.price1));
    Edit17->setText(Q(item.barcode1));
    Edit18->setText(Q(item.barcode2));
}

void GoodsPage::ShowCurrentItem() {
    ShowItem(maintenance_.CurrentItem());
}

void GoodsPage::ClearFields() {
    for (QLineEdit* edit : {Edit15, Edit16, Edit17, Edit18, Edit19, Edit20, Edit21, Edit22})
        edit->clear();
}

void GoodsPage::BitBtn10Click() {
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

void GoodsPage::BitBtn11Click() {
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
    BitBtn11->setEnabled(false);
}

void GoodsPage::BitBtn14Click() {
    if (!maintenance_.HasResults())
        return;
    if (!boxes_.Ask("删除", "确定删除此记录吗？"))
        return;
    maintenance_.DeleteCurrent();
    BitBtn14->setEnabled(false);
}

void GoodsPage::BitBtn15Click() {
    if (!maintenance_.Previous())
        return;
    BitBtn11->setEnabled(true);
    BitBtn14->setEnabled(true);
    ShowCurrentItem();
}

void GoodsPage::BitBtn16Click() {
    if (!maintenance_.Next())
        return;
    BitBtn11->setEnabled(true);
    BitBtn14->setEnabled(true);
    ShowCurrentItem();
}

// The page shows an initialisation only once it has started: a start that
// fails leaves the page and the stored state as they were.
void GoodsPage::BitBtn12Click() {
    initialisation_.Start();
    ShowInitialising(true);
    Edit23->setFocus();
}

// A failure anywhere leaves the initialisation under way, the scan kept, to
// be finished again.
void GoodsPage::BitBtn13Click() {
    // Marked finished only once answered: a station that stops while the
    // question is up comes back with the scan still under way, not dropped.
    const bool replace = boxes_.Ask("替换", kReplaceGoodsFileQuestion);
    initialisation_.StoreUseTemp(true);
    const bool replaced = initialisation_.Finish(replace);
    ShowInitialising(false);
    if (replace && !replaced)
        boxes_.Inform("替换", kNoScanToReplaceWith);
    if (replaced) {
        // The goods found before stood for rows of the file that was replaced.
        BitBtn11->setEnabled(false);
        BitBtn14->setEnabled(false);
    }
}

}  // namespace pos
