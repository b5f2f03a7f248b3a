// The console's settings page over a real station folder: filled from
// setup.ini and saved back, in the file and in the station's memory at once.
#include "backoffice/ui/settings_page.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "backoffice/ui/console_fixture.h"
#include "common/gbk.h"
#include "data/ini_file.h"
#include "data/station_settings.h"
#include "support/message_text.h"

namespace pos::test {
namespace {

// The page as the console holds it, filled and saved through the console.
class SettingsPageTest : public ConsoleTest {};

// Object names of the radio buttons in each group. A group's expected state is the list of its
// checked names, in the form Checked returns them, and it is empty when no button is checked.
const std::vector<const char*> kScale = {"scaleWeightRadio", "scalePriceRadio"};
const std::vector<const char*> kWidth = {"width32Radio", "width40Radio", "defaultPrinterRadio"};
const std::vector<const char*> kMode = {"printInstantlyRadio", "printAtSettlementRadio"};
// Auto-cut is a single button, so "off" shows as an empty list rather than as a second checked
// name.
const std::vector<const char*> kCut = {"autoCutRadio"};
const std::vector<const char*> kPort = {"com1Radio", "com2Radio", "com3Radio", "com4Radio",
                                        "noDisplayRadio"};
const std::vector<const char*> kDrawer = {"drawerInUseRadio", "noDrawerRadio"};
const std::vector<const char*> kPay = {"tenderMustCoverRadio", "tenderMayFallShortRadio"};

// ---- Filling the settings page ----

TEST_F(SettingsPageTest, AFileWithOnlyTheShopNameShowsTheFallbacksAndSavesNoWidthOrPort) {
    // Replaces the fixture's setup.ini with one that holds only the shop name, so every other key
    // falls back to its default.
    WriteSetupIni("[Companyinfo]\r\nName=恒远超市\r\n");
    // Reloads memory from this file, so the values after saving are compared with what this file
    // alone gives rather than with the fixture's earlier settings.
    settings = LoadStationSettings(Ini());
    Fill();
    ConsoleWindow& c = Console();
    EXPECT_EQ(c.settingsPage->companyNameLabel->text(), "恒远超市");
    EXPECT_EQ(c.settingsPage->addressField->text(), "");
    EXPECT_EQ(c.settingsPage->telephoneField->text(), "");
    EXPECT_EQ(Checked(kScale), std::vector<std::string>{"scalePriceRadio"});
    // Width and port have no fallback button, so none is checked; the baud combo has no current
    // item either (index -1).
    EXPECT_EQ(Checked(kWidth), std::vector<std::string>{});
    EXPECT_EQ(Checked(kMode), std::vector<std::string>{"printAtSettlementRadio"});
    EXPECT_EQ(Checked(kCut), std::vector<std::string>{});
    EXPECT_EQ(Checked(kPort), std::vector<std::string>{});
    EXPECT_EQ(c.settingsPage->baudCombo->currentIndex(), -1);
    EXPECT_EQ(Checked(kDrawer), std::vector<std::string>{"noDrawerRadio"});
    EXPECT_EQ(Checked(kPay), std::vector<std::string>{"tenderMustCoverRadio"});

    Save();
    // Exactly one box is shown: the success note, with no error before it.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(LastBox().caption, "成功");
    EXPECT_EQ(LastBox().text, "成功保存设置！");
    EXPECT_EQ(LastBox().icon, BoxIcon::Information);
    // The whole file is compared as GBK bytes with CRLF line ends. Blank keys are written empty,
    // and the printer width and display port keys are absent because none of their buttons was
    // checked.
    EXPECT_EQ(SetupIniBytes(), ToGbk("[Companyinfo]\r\n"
                                     "Name=恒远超市\r\n"
                                     "Address=\r\n"
                                     "TelNum=\r\n"
                                     "[style]\r\n"
                                     "codestyle=总价\r\n"
                                     "[PrinterSetup]\r\n"
                                     "printstyle=结算打印\r\n"
                                     "AutoCutPaper=否\r\n"
                                     "[ClientLED]\r\n"
                                     "Baud=\r\n"
                                     "[MoneyBox]\r\n"
                                     "Use=否\r\n"
                                     "[INALL]\r\n"
                                     "Pay=否\r\n"));
    EXPECT_EQ(settings.ScaleLabelFormat, "总价");
    EXPECT_EQ(settings.PrintMode, "结算打印");
    // Memory follows the file: no width was saved, so the width stays empty.
    EXPECT_EQ(settings.PrinterWidth, "");
    EXPECT_FALSE(settings.AutoCutPaper);
    EXPECT_FALSE(settings.DrawerInUse);
    // Pay=否 in the file means the tender must cover, so this flag is true.
    EXPECT_TRUE(settings.TenderMustCover);
}

TEST_F(SettingsPageTest, TextsGoToTheirFieldsAndTheBaudSelectsOnlyAnExactItem) {
    Set(setup_key::kCompanyAddress, "解放路1号");
    Set(setup_key::kKeepDays, "45");
    Set(setup_key::kDisplayBaud, "9600");
    Fill();
    ConsoleWindow& c = Console();
    // Name and telephone come from the fixture's file; the keep-days field on another page is
    // filled by the same Fill.
    EXPECT_EQ(c.settingsPage->companyNameLabel->text(), "恒远超市");
    EXPECT_EQ(c.settingsPage->addressField->text(), "解放路1号");
    EXPECT_EQ(c.settingsPage->telephoneField->text(), "0571-88886666");
    EXPECT_EQ(c.keepDaysPage->keepDaysField->text(), "45");
    EXPECT_EQ(c.settingsPage->baudCombo->currentText(), "9600");
    // An unknown baud clears the selection even after 9600 was selected; "960" shows that a prefix
    // of an item does not count as a match.
    for (const char* baud : {"19200", "", "960"}) {
        Set(setup_key::kDisplayBaud, baud);
        Fill();
        EXPECT_EQ(c.settingsPage->baudCombo->currentIndex(), -1) << baud;
        EXPECT_EQ(c.settingsPage->baudCombo->currentText(), "") << baud;
    }
}

// One case of filling a single button group from a single key.
struct FillCase {
    const char* name;
    setup_key::Key key;
    // Filled first, so the case shows whether the second fill moves the group away from this state
    // or keeps it.
    const char* before;  // the value at the previous showing
    const char* value;
    // Points at one of the name lists above; those vectors live at namespace scope and so outlive
    // the suite.
    const std::vector<const char*>* group;
    const char* checked;  // nullptr: none of the group
};

// Lets gtest print a case in failure messages through the shared PrintCase.
void PrintTo(const FillCase& c, std::ostream* out) {
    PrintCase(c, out);
}

class SettingsFillTest : public ConsoleTest, public ::testing::WithParamInterface<FillCase> {};

// Fills twice, first with before and then with value, then compares the group's checked names.
TEST_P(SettingsFillTest, EachValueChecksItsButtonOrLeavesTheGroup) {
    const FillCase& c = GetParam();
    Set(c.key, c.before);
    Fill();
    Set(c.key, c.value);
    Fill();
    std::vector<std::string> expected;
    if (c.checked != nullptr)
        expected.push_back(c.checked);
    EXPECT_EQ(Checked(*c.group), expected);
}

using namespace setup_key;
// Unknown values split the groups three ways. Width and port keep the button from the previous
// fill, so 36 after 40 leaves width40Radio checked. Scale, mode, drawer and pay fall back to their
// default button, and auto-cut is cleared. The name lambda makes each case's name the test name.
INSTANTIATE_TEST_SUITE_P(
    , SettingsFillTest,
    ::testing::Values(
        FillCase{"ScaleWeight", kScaleLabelFormat, "总价", "重量", &kScale, "scaleWeightRadio"},
        FillCase{"ScaleTotal", kScaleLabelFormat, "重量", "总价", &kScale, "scalePriceRadio"},
        FillCase{"ScaleEmpty", kScaleLabelFormat, "重量", "", &kScale, "scalePriceRadio"},
        FillCase{"Width40", kPrinterWidth, "32", "40", &kWidth, "width40Radio"},
        FillCase{"Width32", kPrinterWidth, "40", "32", &kWidth, "width32Radio"},
        FillCase{"WidthDefault", kPrinterWidth, "32", "默认", &kWidth, "defaultPrinterRadio"},
        FillCase{"Width36KeepsThePrevious", kPrinterWidth, "40", "36", &kWidth, "width40Radio"},
        FillCase{"WidthEmptyKeepsThePrevious", kPrinterWidth, "默认", "", &kWidth,
                 "defaultPrinterRadio"},
        FillCase{"ModeInstant", kPrintMode, "结算打印", "即时打印", &kMode, "printInstantlyRadio"},
        FillCase{"ModeSettlement", kPrintMode, "即时打印", "结算打印", &kMode,
                 "printAtSettlementRadio"},
        FillCase{"ModeOther", kPrintMode, "即时打印", "即时", &kMode, "printAtSettlementRadio"},
        FillCase{"CutYes", kAutoCutPaper, "否", "是", &kCut, "autoCutRadio"},
        FillCase{"CutNoClearsIt", kAutoCutPaper, "是", "否", &kCut, nullptr},
        FillCase{"CutEmptyClearsIt", kAutoCutPaper, "是", "", &kCut, nullptr},
        FillCase{"PortCom1", kDisplayPort, "不使用", "Com1", &kPort, "com1Radio"},
        FillCase{"PortCom2", kDisplayPort, "Com1", "Com2", &kPort, "com2Radio"},
        FillCase{"PortCom3", kDisplayPort, "Com1", "Com3", &kPort, "com3Radio"},
        FillCase{"PortCom4", kDisplayPort, "Com1", "Com4", &kPort, "com4Radio"},
        FillCase{"PortNotUsed", kDisplayPort, "Com4", "不使用", &kPort, "noDisplayRadio"},
        FillCase{"PortCaseMattersKeepsThePrevious", kDisplayPort, "Com2", "COM1", &kPort,
                 "com2Radio"},
        FillCase{"PortEmptyKeepsThePrevious", kDisplayPort, "Com3", "", &kPort, "com3Radio"},
        FillCase{"DrawerYes", kDrawerInUse, "否", "是", &kDrawer, "drawerInUseRadio"},
        FillCase{"DrawerNo", kDrawerInUse, "是", "否", &kDrawer, "noDrawerRadio"},
        FillCase{"DrawerEmpty", kDrawerInUse, "是", "", &kDrawer, "noDrawerRadio"},
        FillCase{"PayYes", kTenderMayFallShort, "否", "是", &kPay, "tenderMayFallShortRadio"},
        FillCase{"PayNo", kTenderMayFallShort, "是", "否", &kPay, "tenderMustCoverRadio"},
        FillCase{"PayEmpty", kTenderMayFallShort, "是", "", &kPay, "tenderMustCoverRadio"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Saving the settings page ----

struct SaveCase {
    const char* name;
    // Radio looks the button up by this name.
    const char* button;  // clicked before saving
    setup_key::Key key;
    // The exact value the key must hold in the file after saving.
    const char* written;
    // Member pointers into StationSettings: a case names either the string field or the bool flag
    // that must follow the save. The port cases name neither, so only the file is checked for
    // them.
    std::string StationSettings::*text = nullptr;  // the field that follows the key, if any
    bool StationSettings::*flag = nullptr;
    // The flag's expected value after saving; the test first sets the opposite, so a save that
    // left memory alone fails.
    bool flagValue = false;
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    PrintCase(c, out);
}

class SettingsSaveTest : public ConsoleTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SettingsSaveTest, TheChosenButtonReachesTheFileAndMemoryAtOnce) {
    const SaveCase& c = GetParam();
    // Both the file and the named field start at "x", so each must change for the expectations
    // below to pass.
    Set(c.key, "x");  // neither value the button can write
    Fill();
    if (c.text != nullptr)
        settings.*c.text = "x";
    if (c.flag != nullptr)
        settings.*c.flag = !c.flagValue;
    Radio(c.button)->click();
    Save();
    EXPECT_EQ(LastBox().text, "成功保存设置！");
    EXPECT_EQ(Read(c.key), c.written);
    if (c.text != nullptr) {
        EXPECT_EQ(settings.*c.text, c.written);
    }
    if (c.flag != nullptr) {
        EXPECT_EQ(settings.*c.flag, c.flagValue);
    }
}

// The pay key is inverted against memory: MustCover writes 否 and sets TenderMustCover true, while
// MayFallShort writes 是 and sets it false.
INSTANTIATE_TEST_SUITE_P(
    , SettingsSaveTest,
    ::testing::Values(
        SaveCase{"Weight", "scaleWeightRadio", kScaleLabelFormat, "重量",
                 &StationSettings::ScaleLabelFormat},
        SaveCase{"PriceMeansTotal", "scalePriceRadio", kScaleLabelFormat, "总价",
                 &StationSettings::ScaleLabelFormat},
        SaveCase{"Narrow", "width32Radio", kPrinterWidth, "32", &StationSettings::PrinterWidth},
        SaveCase{"Wide", "width40Radio", kPrinterWidth, "40", &StationSettings::PrinterWidth},
        SaveCase{"DefaultPrinter", "defaultPrinterRadio", kPrinterWidth, "默认",
                 &StationSettings::PrinterWidth},
        SaveCase{"Instant", "printInstantlyRadio", kPrintMode, "即时打印",
                 &StationSettings::PrintMode},
        SaveCase{"AtSettlement", "printAtSettlementRadio", kPrintMode, "结算打印",
                 &StationSettings::PrintMode},
        SaveCase{"Cut", "autoCutRadio", kAutoCutPaper, "是", nullptr,
                 &StationSettings::AutoCutPaper, true},
        SaveCase{"Com1", "com1Radio", kDisplayPort, "Com1"},
        SaveCase{"Com2", "com2Radio", kDisplayPort, "Com2"},
        SaveCase{"Com3", "com3Radio", kDisplayPort, "Com3"},
        SaveCase{"Com4", "com4Radio", kDisplayPort, "Com4"},
        SaveCase{"NoDisplay", "noDisplayRadio", kDisplayPort, "不使用"},
        SaveCase{"Drawer", "drawerInUseRadio", kDrawerInUse, "是", nullptr,
                 &StationSettings::DrawerInUse, true},
        SaveCase{"NoDrawer", "noDrawerRadio", kDrawerInUse, "否", nullptr,
                 &StationSettings::DrawerInUse, false},
        SaveCase{"MustCover", "tenderMustCoverRadio", kTenderMayFallShort, "否", nullptr,
                 &StationSettings::TenderMustCover, true},
        SaveCase{"MayFallShort", "tenderMayFallShortRadio", kTenderMayFallShort, "是", nullptr,
                 &StationSettings::TenderMustCover, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Saving writes the edited address and telephone to the file, but the settings keep the values
// loaded earlier.
TEST_F(SettingsPageTest, AnEditedAddressIsWrittenButReceiptsKeepTheLoadedOne) {
    Fill();
    Console().settingsPage->addressField->setText("新地址");
    Console().settingsPage->telephoneField->setText("110");
    Save();
    EXPECT_EQ(Read(kCompanyAddress), "新地址");
    EXPECT_EQ(Read(kCompanyTel), "110");
    EXPECT_EQ(settings.CompanyAddress, "人民路88号");
    EXPECT_EQ(settings.CompanyTel, "0571-88886666");
}

// 36 matches no width button, so none is checked and saving leaves both the key and memory at 36;
// the port keeps Com2 in the same way.
TEST_F(SettingsPageTest, UnknownWidthStaysInFileAndMemoryWhileAnUnknownBaudIsWrittenEmpty) {
    Set(kPrinterWidth, "36");
    Set(kDisplayPort, "Com2");
    Set(kDisplayBaud, "19200");
    settings = LoadStationSettings(Ini());
    Fill();
    EXPECT_EQ(Checked(kWidth), std::vector<std::string>{});
    Save();
    EXPECT_EQ(LastBox().text, "成功保存设置！");
    EXPECT_EQ(Read(kPrinterWidth), "36");
    EXPECT_EQ(settings.PrinterWidth, "36");
    EXPECT_EQ(Read(kDisplayPort), "Com2");
    // A baud the combo doesn't list is written as an empty value.
    EXPECT_EQ(Read(kDisplayBaud), "");
    // The raw bytes show that the key line stays, with nothing after the equals sign, rather than
    // being dropped.
    EXPECT_NE(SetupIniBytes().find("Baud=\r\n"), std::string::npos);
}

TEST_F(SettingsPageTest, AnUnwritableFileStopsAtTheFirstKeyAndChangesNothing) {
    // The program folder is a regular file: setup.ini can be neither read nor written.
    console =
        std::make_unique<ConsoleWindow>(folder.Databases(), settings, folder.File("lpt1"), boxes);
    // Filled on the new console; the two clicks change two groups, so any partial write would show
    // up.
    Fill();
    Radio("tenderMayFallShortRadio")->click();
    Radio("width40Radio")->click();
    // Memory and file are captured after the clicks and before saving.
    std::string before = Describe(settings);
    std::string fileBefore = SetupIniBytes();
    Save();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(LastBox().caption, "错误");
    // The station's words, then which file and why.
    const std::string text = LastBox().text;
    // The first line is the station's own message; the next line names the setup.ini path under
    // lpt1, then the cause follows.
    EXPECT_EQ(text.substr(0, text.find('\n')), "保存中出错！");
    EXPECT_NE(
        text.find("\n无法保存设置文件 " + (folder.File("lpt1") / "setup.ini").string() + "："),
        std::string::npos)
        << text;
    EXPECT_NE(test::SplitMessage(text).detail, "") << text;
    EXPECT_EQ(LastBox().icon, BoxIcon::Error);
    // A failed save leaves memory, the compared setup.ini bytes and the lpt1 file itself as they
    // were.
    EXPECT_EQ(Describe(settings), before);
    EXPECT_EQ(SetupIniBytes(), fileBefore);
    EXPECT_EQ(test::ReadFileBytes(folder.File("lpt1")), "");
}

// The newline in the telephone makes that key's write fail after the address has already been
// written.
TEST_F(SettingsPageTest, AFailureHalfWayKeepsWhatWasWrittenAndMemoryMatchesTheFile) {
    Fill();
    Console().settingsPage->addressField->setText("新地址");
    // A pasted line break cannot be stored in one line: the telephone key fails.
    Console().settingsPage->telephoneField->setText("110\n[MoneyBox]");
    Radio("scaleWeightRadio")->click();
    Radio("tenderMayFallShortRadio")->click();
    Radio("drawerInUseRadio")->click();
    std::string before = Describe(settings);
    Save();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // The detail after the path is the reason the value was refused, in the exact text shown.
    EXPECT_EQ(LastBox().text, "保存中出错！\n无法保存设置文件 " +
                                  folder.File("setup.ini").string() + "：值不能包含换行");
    // The address written before the failure stays; the telephone keeps its old value, and the pay
    // and drawer keys stay 否 despite their clicks, so they are written after the telephone.
    EXPECT_EQ(Read(kCompanyAddress), "新地址");
    EXPECT_EQ(Read(kCompanyTel), "0571-88886666");
    EXPECT_EQ(Read(kTenderMayFallShort), "否");
    EXPECT_EQ(Read(kDrawerInUse), "否");
    // Memory is untouched by the failed save, which still matches the file, since the edited
    // address never reaches memory.
    EXPECT_EQ(Describe(settings), before);
}

}  // namespace
}  // namespace pos::test
