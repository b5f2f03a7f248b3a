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
    QFrame* titlePanel;
    QLabel* titleLabel;
    QLabel* f1HintLabel;
    QPushButton* backToLoginButton;
    QPushButton* exitButton;
    QTabWidget* pages;
    QWidget* settingsTab;
    QWidget* reportsTab;
    QWidget* goodsTab;
    QWidget* maintenanceTab;
    ReportsPage* reportsPage;
    GoodsPage* goodsPage;

    // "系统设置"
    QLabel* companyNameLabel;
    QLineEdit* addressField;
    QLineEdit* telephoneField;
    QRadioButton* scaleWeightRadio;
    QRadioButton* scalePriceRadio;
    QRadioButton* width32Radio;
    QRadioButton* width40Radio;
    QRadioButton* defaultPrinterRadio;
    QRadioButton* printInstantlyRadio;
    QRadioButton* printAtSettlementRadio;
    QRadioButton* autoCutRadio;
    QRadioButton* com1Radio;
    QRadioButton* com2Radio;
    QRadioButton* com3Radio;
    QRadioButton* com4Radio;
    QRadioButton* noDisplayRadio;
    QComboBox* baudCombo;
    QRadioButton* drawerInUseRadio;
    QRadioButton* noDrawerRadio;
    QRadioButton* tenderMustCoverRadio;
    QRadioButton* tenderMayFallShortRadio;
    QPushButton* adminPasswordButton;
    QPushButton* cashierPasswordButton;
    QPushButton* saveSettingsButton;

    // "数据维护"
    QLabel* keepLabel;
    QLineEdit* keepDaysField;
    QLabel* daysOfDataLabel;
    QPushButton* saveKeepDaysButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildFrame();
    void BuildSettingsPage();
    void BuildDaysPage();
    void ShowTitleAndInitialisationState();

    void ChangeAdministratorPassword();
    void ChangeCashierPassword();
    void SaveSettings();
    void SaveKeepDays();
    void PageChanged(int index);
    bool JumpToGoodsSearchOnF1(QWidget* receiver, int key);
    void UndoIfNotWholeNumber();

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
