#pragma once

#include <QWidget>
#include <functional>

#include "common/date_time.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pos {

class MessageBoxes;
struct SalesFigures;
namespace data {
struct StationDatabases;
}

// The console's "查询帐目" page: sales, quantity and profit of a day, of a
// month of the current year, or of goods over a span of days; and deletion of
// the settled tickets of a span.
class ReportsPage : public QWidget {
    Q_OBJECT
public:
    ReportsPage(data::StationDatabases& databases, MessageBoxes& boxes, QWidget* parent = nullptr);

    // The system clock unless set.
    void SetClock(std::function<DateTime()> now) { now_ = std::move(now); }
    // Each time the page becomes active: every date picker to today (keeping
    // its own time of day), the year and month to the current ones. Results
    // stay as they are.
    void ResetInputs();
    // The moment a picker stands for: its date at its own, unseen time of day.
    static DateTime PickerMoment(const QDateEdit* picker);

    QLabel* Label3;   // 日报表
    QLabel* Label9;   // 月报表
    QLabel* Label16;  // 查询销售情况

    QDateEdit* DateTimePicker1;
    QLineEdit* Edit3;  // 销售额
    QLineEdit* Edit4;  // 数量
    QLineEdit* Edit5;  // 利润
    QPushButton* BitBtn7;

    QLineEdit* Edit6;  // the year, read-only
    QComboBox* ComboBox2;
    QLineEdit* Edit7;  // 销售额
    QLineEdit* Edit9;  // 数量
    QLineEdit* Edit8;  // 利润
    QPushButton* BitBtn8;

    QLineEdit* Edit10;  // 编码
    QLineEdit* Edit11;  // 商品名
    QDateEdit* DateTimePicker2;
    QDateEdit* DateTimePicker3;
    QLineEdit* Edit12;  // 销售额
    QLineEdit* Edit13;  // 利润
    QLineEdit* Edit14;  // 数量
    QPushButton* BitBtn5;

    QDateEdit* DateTimePicker4;
    QDateEdit* DateTimePicker5;
    QPushButton* BitBtn6;

private:
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn5Click();
    void BitBtn6Click();

    data::StationDatabases& databases_;
    MessageBoxes& boxes_;
    std::function<DateTime()> now_ = [] { return DateTime::Now(); };
};

}  // namespace pos
