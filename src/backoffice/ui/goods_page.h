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
struct StationDatabases;
}

// The console's "商品录入" page: add, find, browse, change and delete goods,
// and the goods initialisation, whose state the two initialisation buttons hold
// (BitBtn12 enabled: no initialisation under way; Enter in the search field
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

    QLineEdit* Edit19;  // 商品名称
    QLineEdit* Edit15;  // 商品编号
    QLineEdit* Edit16;  // 条码
    QLineEdit* Edit17;  // 条码1
    QLineEdit* Edit18;  // 条码2
    QLineEdit* Edit20;  // 基本单位
    QLineEdit* Edit21;  // 进价
    QLineEdit* Edit22;  // 售价
    QLineEdit* Edit23;  // 查找: the goods search field

    QPushButton* BitBtn10;  // "增加(&A)"
    QPushButton* BitBtn11;  // "修改(&E)"
    QPushButton* BitBtn14;  // "删除(&D)"
    QPushButton* BitBtn15;  // "上一条记录(&P)"
    QPushButton* BitBtn16;  // "下一条记录(&N)"
    QPushButton* BitBtn12;  // "商品初始化(&I)"
    QPushButton* BitBtn13;  // "初始化完成(&F)"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Edit23KeyUp();
    void Search();
    void Scan();
    void BitBtn10Click();
    void BitBtn11Click();
    void BitBtn14Click();
    void BitBtn15Click();
    void BitBtn16Click();
    void BitBtn12Click();
    void BitBtn13Click();

    GoodsFields Fields() const;
    void ShowItem(const GoodsFields& item);
    void ShowCurrentItem();
    void ClearFields();
    void ShowInitialising(bool initialising);

    MessageBoxes& boxes_;
    GoodsMaintenance maintenance_;
    GoodsInitialisation initialisation_;
    std::function<DateTime()> now_ = [] { return DateTime::Now(); };
    KeyPressMemory searchFieldKeys_;
};

}  // namespace pos
