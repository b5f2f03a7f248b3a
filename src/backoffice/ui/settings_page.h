#pragma once

#include <QWidget>
#include <filesystem>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pos {

class IniFile;
class MessageBoxes;
struct StationSettings;
namespace data {
class Connection;
}

// The console's "系统设置" page: the shop's address and telephone, the scale
// label format, the receipt printer, the customer display, the cash drawer and
// whether the amount tendered may fall short; and the two password changes.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    // settings is the station's in-memory copy, which saving updates at once;
    // the passwords are kept in the sales database.
    SettingsPage(data::Connection& sales, StationSettings& settings,
                 std::filesystem::path programDir, MessageBoxes& boxes, QWidget* parent = nullptr);

    // Fills the page from setup.ini before each showing of the console.
    void FillFromSettings(const IniFile& ini);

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

private:
    void ChangeAdministratorPassword();
    void ChangeCashierPassword();
    void SaveSettings();

    data::Connection& sales_;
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
};

}  // namespace pos
