/*
 * Lays out the settings page as a two-column grid of captions and radio panels, loads it from the
 * settings file and writes it back. FillFromSettings maps each stored string onto one checked
 * radio button, or onto the baud box's entry. SaveSettings maps checked buttons back to the same
 * strings and writes them key by key. For the scale, printer, auto-cut, drawer and tender keys it
 * also updates the StationSettings object. The radio groups are kept as members so both methods
 * can ask which button is checked, and the password buttons hand the sales connection to the
 * password-change dialog.
 */
#include "backoffice/ui/settings_page.h"

#include "backoffice/ui/console_button.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "access/ui/password_change_window.h"
#include "data/ini_file.h"
#include "data/station_settings.h"
#include "platform/failure_text.h"
#include "platform/message_boxes.h"
#include "platform/ui/guarded_handler.h"

namespace pos {
namespace {

// Strings compared with and written to the settings file for the wide printer, the system printer
// and the COM ports.
constexpr std::string_view kWideWidth = "40";
constexpr std::string_view kDefaultPrinter = "默认";
constexpr std::string_view kCom1 = "Com1";
constexpr std::string_view kCom2 = "Com2";
constexpr std::string_view kCom3 = "Com3";
constexpr std::string_view kCom4 = "Com4";

QString Q(std::string_view s) {
    // Uses the view's size, so a string_view need not end in a null character.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string S(const QString& s) {
    return s.toStdString();
}

QRadioButton* NewRadio(QWidget* parent, const char* name, const char* caption) {
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(name);
    return r;
}

QLabel* RowCaption(QWidget* parent, const char* caption) {
    auto* label = new QLabel(caption, parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// The panel that holds one radio group, and the group itself.
QButtonGroup* RadioPanel(QWidget* parent, QGridLayout* grid, int row,
                         std::initializer_list<QRadioButton*> buttons, QWidget* extra = nullptr) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* layout = new QHBoxLayout(panel);
    // The group is parented to the panel and dies with it; it makes the buttons exclusive.
    auto* group = new QButtonGroup(panel);
    for (QRadioButton* b : buttons) {
        b->setParent(panel);
        layout->addWidget(b);
        group->addButton(b);
    }
    // An extra widget, the baud box here, shares the panel but is not in the group, so choosing a
    // baud never unchecks a port.
    if (extra != nullptr) {
        extra->setParent(panel);
        layout->addWidget(extra);
    }
    layout->addStretch();
    // The panel goes in column 1 of the given row; the caller puts the row caption in column 0.
    grid->addWidget(panel, row, 1);
    return group;
}

// Unchecks every button of an exclusive group, which clicking cannot do.
void ClearGroup(QButtonGroup* group) {
    // With exclusivity on, setChecked(false) on the checked button is ignored, so exclusivity is
    // switched off for the loop.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

// The button whose value equals the stored one, or nullptr.
QRadioButton* ButtonFor(std::string_view value,
                        std::initializer_list<std::pair<std::string_view, QRadioButton*>> table) {
    // The first match wins; a value that is in no pair gives nullptr.
    for (const auto& [text, button] : table) {
        if (value == text)
            return button;
    }
    return nullptr;
}

}  // namespace

// The page keeps references to the sales connection, the settings object and the message boxes, so
// they must outlive it.
SettingsPage::SettingsPage(data::Connection& sales, StationSettings& settings,
                           std::filesystem::path programDir, MessageBoxes& boxes, QWidget* parent)
    : QWidget(parent),
      sales_(sales),
      settings_(settings),
      programDir_(std::move(programDir)),
      boxes_(boxes) {
    setObjectName("SettingsPage");

    auto* grid = new QGridLayout;
    int row = 0;

    grid->addWidget(RowCaption(this, "公司名称："), row, 0);
    companyNameLabel = new QLabel(this);
    companyNameLabel->setObjectName("companyNameLabel");
    companyNameLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // row++ comes after each row's last widget, so a caption and its field share a row index.
    grid->addWidget(companyNameLabel, row++, 1);

    grid->addWidget(RowCaption(this, "地   址："), row, 0);
    addressField = new QLineEdit(this);
    addressField->setObjectName("addressField");
    grid->addWidget(addressField, row++, 1);

    grid->addWidget(RowCaption(this, "电话号码："), row, 0);
    telephoneField = new QLineEdit(this);
    telephoneField->setObjectName("telephoneField");
    grid->addWidget(telephoneField, row++, 1);

    grid->addWidget(RowCaption(this, "寺冈电子称格式:"), row, 0);
    scaleWeightRadio = NewRadio(this, "scaleWeightRadio", "重量");
    scalePriceRadio = NewRadio(this, "scalePriceRadio", "价格");
    scaleGroup_ = RadioPanel(this, grid, row++, {scaleWeightRadio, scalePriceRadio});

    // The caption spans three rows, those of the width, print-mode and auto-cut panels that
    // follow.
    grid->addWidget(RowCaption(this, "打印机设置："), row, 0, 3, 1);
    width32Radio = NewRadio(this, "width32Radio", "32行（窄）热敏打印机");
    width40Radio = NewRadio(this, "width40Radio", "40行（宽）热敏打印机");
    defaultPrinterRadio = NewRadio(this, "defaultPrinterRadio", "Windows     默认打印机");
    widthGroup_ = RadioPanel(this, grid, row++, {width32Radio, width40Radio, defaultPrinterRadio});
    printInstantlyRadio = NewRadio(this, "printInstantlyRadio", "即时打印");
    printAtSettlementRadio = NewRadio(this, "printAtSettlementRadio", "结算打印");
    printModeGroup_ = RadioPanel(this, grid, row++, {printInstantlyRadio, printAtSettlementRadio});
    autoCutRadio = NewRadio(this, "autoCutRadio", "自动切纸");
    autoCutGroup_ = RadioPanel(this, grid, row++, {autoCutRadio});

    grid->addWidget(RowCaption(this, "顾客显示屏:"), row, 0);
    com1Radio = NewRadio(this, "com1Radio", "COM1");
    com2Radio = NewRadio(this, "com2Radio", "COM2");
    com3Radio = NewRadio(this, "com3Radio", "COM3");
    com4Radio = NewRadio(this, "com4Radio", "COM4");
    noDisplayRadio = NewRadio(this, "noDisplayRadio", "不使用");
    baudCombo = new QComboBox(this);
    baudCombo->setObjectName("baudCombo");
    baudCombo->addItems({"1200", "2400", "4800", "9600"});
    // No baud is selected until FillFromSettings finds one.
    baudCombo->setCurrentIndex(-1);
    portGroup_ = RadioPanel(
        this, grid, row++, {com1Radio, com2Radio, com3Radio, com4Radio, noDisplayRadio}, baudCombo);

    grid->addWidget(RowCaption(this, "钱箱:"), row, 0);
    drawerInUseRadio = NewRadio(this, "drawerInUseRadio", "使用");
    noDrawerRadio = NewRadio(this, "noDrawerRadio", "不使用");
    drawerGroup_ = RadioPanel(this, grid, row++, {drawerInUseRadio, noDrawerRadio});

    grid->addWidget(RowCaption(this, "收款金额："), row, 0);
    tenderMustCoverRadio = NewRadio(this, "tenderMustCoverRadio", "不能小于实收金额");
    tenderMayFallShortRadio = NewRadio(this, "tenderMayFallShortRadio", "可小于实收金额");
    payGroup_ = RadioPanel(this, grid, row++, {tenderMustCoverRadio, tenderMayFallShortRadio});

    adminPasswordButton = NewConsoleButton(this, "adminPasswordButton", "更改系统管理员密码(&M)");
    cashierPasswordButton = NewConsoleButton(this, "cashierPasswordButton", "更改收银员密码(&N)");
    saveSettingsButton = NewConsoleButton(this, "saveSettingsButton", "保存设置(&S)");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(adminPasswordButton);
    buttons->addWidget(cashierPasswordButton);
    buttons->addStretch();
    buttons->addWidget(saveSettingsButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(adminPasswordButton, &QPushButton::clicked, this,
            Guarded([this] { ChangeAdministratorPassword(); }));
    connect(cashierPasswordButton, &QPushButton::clicked, this,
            Guarded([this] { ChangeCashierPassword(); }));
    connect(saveSettingsButton, &QPushButton::clicked, this, Guarded([this] { SaveSettings(); }));
}

void SettingsPage::FillFromSettings(const IniFile& ini) {
    using namespace setup_key;
    auto read = [&ini](Key key) { return ReadSetting(ini, key); };

    // Any stored format other than the weight one checks the price button.
    if (read(kScaleLabelFormat) == kLabelCarriesWeight)
        scaleWeightRadio->setChecked(true);
    else
        scalePriceRadio->setChecked(true);

    companyNameLabel->setText(Q(read(kCompanyName)));
    addressField->setText(Q(read(kCompanyAddress)));
    // The company name goes into a label, so the page shows it but saving never writes it.
    telephoneField->setText(Q(read(kCompanyTel)));

    // An unknown width leaves the group as the previous showing left it.
    if (QRadioButton* b = ButtonFor(read(kPrinterWidth), {{kWideWidth, width40Radio},
                                                          {kNarrowPrinter, width32Radio},
                                                          {kDefaultPrinter, defaultPrinterRadio}}))
        b->setChecked(true);

    // Anything but instant printing checks print-at-settlement.
    if (read(kPrintMode) == kPrintInstantly)
        printInstantlyRadio->setChecked(true);
    else
        printAtSettlementRadio->setChecked(true);

    // The only way the lone auto-cut button is ever cleared.
    if (read(kAutoCutPaper) == kSettingYes)
        autoCutRadio->setChecked(true);
    else
        ClearGroup(autoCutGroup_);

    if (QRadioButton* b = ButtonFor(read(kDisplayPort), {{kPortNotUsed, noDisplayRadio},
                                                         {kCom1, com1Radio},
                                                         {kCom2, com2Radio},
                                                         {kCom3, com3Radio},
                                                         {kCom4, com4Radio}}))
        b->setChecked(true);

    // findText gives -1 for a baud not in the list, and index -1 leaves the box with no selection.
    baudCombo->setCurrentIndex(baudCombo->findText(Q(read(kDisplayBaud)), Qt::MatchExactly));

    // Only the yes value checks the drawer; any other value checks 不使用.
    if (read(kDrawerInUse) == kSettingYes)
        drawerInUseRadio->setChecked(true);
    else
        noDrawerRadio->setChecked(true);

    // The tender follows the same rule: only yes allows paying less than the amount due.
    if (read(kTenderMayFallShort) == kSettingYes)
        tenderMayFallShortRadio->setChecked(true);
    else
        tenderMustCoverRadio->setChecked(true);
}

// The password dialog belongs to the console the page stands in.
void SettingsPage::ChangeAdministratorPassword() {
    RunPasswordChange(sales_, PasswordOwner::Administrator, boxes_, window());
}

void SettingsPage::ChangeCashierPassword() {
    RunPasswordChange(sales_, PasswordOwner::Cashier, boxes_, window());
}

// Each key is written on its own, and the in-memory field follows its key at
// once: a failure stops at that key, and what memory holds is what reached the file.
void SettingsPage::SaveSettings() {
    using namespace setup_key;
    try {
        IniFile ini(FindSettingsFile(programDir_));
        auto write = [&ini](Key key, std::string_view value) { WriteSetting(ini, key, value); };

        write(kCompanyAddress, S(addressField->text()));
        write(kCompanyTel, S(telephoneField->text()));

        // The two radios are exclusive, so at most one of these blocks runs; with neither checked,
        // the key is left alone.
        if (scaleWeightRadio->isChecked()) {
            write(kScaleLabelFormat, kLabelCarriesWeight);
            settings_.ScaleLabelFormat = kLabelCarriesWeight;
        }
        if (scalePriceRadio->isChecked()) {
            write(kScaleLabelFormat, kLabelCarriesTotalPrice);
            settings_.ScaleLabelFormat = kLabelCarriesTotalPrice;
        }

        if (QAbstractButton* b = widthGroup_->checkedButton()) {
            // Maps the checked button back to its stored string; any button other than the two
            // widths is the system printer.
            std::string_view width = b == width32Radio   ? kNarrowPrinter
                                     : b == width40Radio ? kWideWidth
                                                         : kDefaultPrinter;
            write(kPrinterWidth, width);
            settings_.PrinterWidth = width;
        }

        if (QAbstractButton* b = printModeGroup_->checkedButton()) {
            // Any checked button other than instant is print-at-settlement.
            std::string_view mode = b == printInstantlyRadio ? kPrintInstantly : kPrintAtSettlement;
            write(kPrintMode, mode);
            settings_.PrintMode = mode;
        }

        // Auto-cut has no group check: it is written on every save, yes when the lone button is
        // checked and no otherwise.
        bool cut = autoCutRadio->isChecked();
        write(kAutoCutPaper, cut ? kSettingYes : kSettingNo);
        settings_.AutoCutPaper = cut;

        // A COM port is written only when one of the four is checked; with no checked button, the
        // stored port stays as it was.
        if (QAbstractButton* b = portGroup_->checkedButton(); b != nullptr && b != noDisplayRadio) {
            write(kDisplayPort, b == com1Radio   ? kCom1
                                : b == com2Radio ? kCom2
                                : b == com3Radio ? kCom3
                                                 : kCom4);
        }
        // The baud is written whatever the port, as the box's current text.
        write(kDisplayBaud, S(baudCombo->currentText()));
        // The unused value is written after the baud, and only when 不使用 is checked.
        if (noDisplayRadio->isChecked())
            write(kDisplayPort, kPortNotUsed);

        if (QAbstractButton* b = drawerGroup_->checkedButton()) {
            // Any checked button other than 使用 means no drawer.
            bool inUse = b == drawerInUseRadio;
            write(kDrawerInUse, inUse ? kSettingYes : kSettingNo);
            settings_.DrawerInUse = inUse;
        }

        if (QAbstractButton* b = payGroup_->checkedButton()) {
            bool mustCover = b == tenderMustCoverRadio;
            // The key asks whether the tender may fall short and the field whether it must cover,
            // so the two hold opposite senses: must cover writes no.
            write(kTenderMayFallShort, mustCover ? kSettingNo : kSettingYes);
            settings_.TenderMustCover = mustCover;
        }
    } catch (const std::exception& e) {
        boxes_.Error("错误", MessageWithReason("保存中出错！", e.what()));
        return;
    }
    // Reached only when every write above has gone through.
    boxes_.Inform("成功", "成功保存设置！");
}

}  // namespace pos
