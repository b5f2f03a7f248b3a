#pragma once

#include <QDialog>
#include <QString>
#include <filesystem>

class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace pos {

class GoodsPage;
class IniFile;
class MessageBoxes;
class ReportsPage;
struct StationSettings;
namespace data {
struct StationDatabases;
}

// The administrator's console: station settings, reports, goods and the days of
// sales to keep, on four pages. Created once at start-up and shown modally by the
// login loop after each administrator login; the result 6 ("返回登陆界面(&R)")
// goes back to the login window, any other ends the program.
class ConsoleWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResultBackToLogin = 6;
    static constexpr int kResultExit = 2;

    // Reads the goods-initialisation state from the sales database; a missing
    // UTemp table throws DatabaseError. settings is the station's in-memory copy,
    // which saving the settings page updates at once.
    ConsoleWindow(data::StationDatabases& databases, StationSettings& settings,
                  std::filesystem::path programDir, MessageBoxes& boxes, QWidget* parent = nullptr);

    // Fills the settings page and the days to keep from setup.ini before each showing.
    void FillConsoleFromSettings(const IniFile& ini);

    // Every way out asks "确定退出吗？" first; only Yes leaves, with the route's result.
    void done(int result) override;

    const QString& LastKeepDaysText() const { return lastKeepDaysText_; }

    // Frame
    QFrame* Panel1;
    QLabel* Label1;
    QLabel* Label37;
    QPushButton* BitBtn9;
    QPushButton* BitBtn4;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QWidget* TabSheet4;
    ReportsPage* Reports;
    GoodsPage* Goods;

    // "系统设置"
    QLabel* Panel6;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QRadioButton* RadioButton13;
    QRadioButton* RadioButton14;
    QRadioButton* RadioButton4;
    QRadioButton* RadioButton5;
    QRadioButton* RadioButton6;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton11;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton7;
    QRadioButton* RadioButton8;
    QRadioButton* RadioButton9;
    QRadioButton* RadioButton10;
    QComboBox* ComboBox1;
    QRadioButton* RadioButton15;
    QRadioButton* RadioButton16;
    QRadioButton* RadioButton17;
    QRadioButton* RadioButton18;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;

    // "数据维护"
    QLabel* Label38;
    QLineEdit* Edit24;
    QLabel* Label39;
    QPushButton* BitBtn17;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildFrame();
    void BuildSettingsPage();
    void BuildDaysPage();
    void FormCreate();

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn17Click();
    void PageControl1Change(int index);
    bool FormKeyUp(QWidget* receiver, int key);
    void Edit24KeyUp();

    data::StationDatabases& databases_;
    StationSettings& settings_;
    std::filesystem::path programDir_;
    MessageBoxes& boxes_;

    // One group per setting, so each is exclusive on its own and can be emptied.
    QButtonGroup* scaleGroup_;
    QButtonGroup* widthGroup_;
    QButtonGroup* printModeGroup_;
    QButtonGroup* autoCutGroup_;
    QButtonGroup* portGroup_;
    QButtonGroup* drawerGroup_;
    QButtonGroup* payGroup_;

    QString lastKeepDaysText_;
    bool leaving_ = false;
};

}  // namespace pos
