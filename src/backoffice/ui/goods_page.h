#pragma once

#include <QWidget>
#include <functional>

#include "backoffice/goods_initialisation.h"
#include "backoffice/goods_maintenance.h"
#include "common/date_time.h"
#include "platform/ui/key_press_memory.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace pos {

class MessageBoxes;
namespace data {
class Connection;
struct StationDatabases;
}  // namespace data

// The console's "商品录入" page: add, find, browse, change and delete goods,
// and the goods initialisation, whose state the two initialisation buttons hold
// (startInitialisationButton enabled: no initialisation under way; Enter in the search field
// then searches, otherwise it scans).
class GoodsPage : public QWidget {
    Q_OBJECT
public:
    // Reads from UTemp whether an initialisation is under way.
    GoodsPage(data::StationDatabases& databases, MessageBoxes& boxes, QWidget* parent = nullptr);

    // Today's date for the barcodes written; the system clock unless set.
    void SetClock(std::function<DateTime()> now) { now_ = std::move(now); }
    // Sets the initialisation buttons from the first UTemp row; with no row,
    // the page's starting state (no initialisation under way).
    void ReadInitialisationState();

    QLineEdit* nameField;           // 商品名称
    QLineEdit* goodsIdField;        // 商品编号
    QLineEdit* barcodeField;        // 条码
    QLineEdit* barcode1Field;       // 条码1
    QLineEdit* barcode2Field;       // 条码2
    QLineEdit* unitField;           // 基本单位
    QLineEdit* purchasePriceField;  // 进价
    QLineEdit* sellingPriceField;   // 售价
    QLineEdit* searchField;         // 查找: the goods search field

    QPushButton* addButton;                   // "增加(&A)"
    QPushButton* changeButton;                // "修改(&E)"
    QPushButton* deleteButton;                // "删除(&D)"
    QPushButton* previousButton;              // "上一条记录(&P)"
    QPushButton* nextButton;                  // "下一条记录(&N)"
    QPushButton* startInitialisationButton;   // "商品初始化(&I)"
    QPushButton* finishInitialisationButton;  // "初始化完成(&F)"
    QPushButton* importGoodsButton;           // "导入商品(&L)": from a CSV or Excel file
    QPushButton* exportGoodsButton;           // "导出商品(&W)": to a CSV or Excel file

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SearchOrScan();
    void Search();
    void Scan();
    void AddGoods();
    void ChangeGoods();
    void DeleteGoods();
    void ShowPreviousGoods();
    void ShowNextGoods();
    void StartInitialisation();
    void FinishInitialisation();
    void ImportGoodsFromFile();
    void ExportGoodsToFile();

    GoodsFields Fields() const;
    void ShowItem(const GoodsFields& item);
    void ShowCurrentItem();
    void ClearFields();
    void ShowInitialising(bool initialising);

    MessageBoxes& boxes_;
    data::Connection& goods_;
    GoodsMaintenance maintenance_;
    GoodsInitialisation initialisation_;
    std::function<DateTime()> now_ = [] { return DateTime::Now(); };
    KeyPressMemory searchFieldKeys_;
};

}  // namespace pos
