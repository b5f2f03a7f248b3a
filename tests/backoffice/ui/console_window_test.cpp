// The administrator's console over a real station folder: the settings page
// filled from setup.ini and saved back, the days to keep, F1, and the ways out.
#include "backoffice/ui/console_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "backoffice/ui/goods_page.h"
#include "common/gbk.h"
#include "data/ini_file.h"
#include "data/query.h"
#include "data/station_settings.h"
#include "platform/ui/station_application.h"
#include "support/message_text.h"
#include "support/scripted_message_boxes.h"
#include "support/station_folder_fixture.h"
#include "support/ui/modal_script.h"

namespace pos {
namespace {

using test::Child;
using test::ModalScript;
using test::TypeText;

// Every field of the record, for comparing a whole record in one assertion.
std::string Describe(const StationSettings& s) {
    return s.PrintMode + "|" + s.PrinterWidth + "|" + s.ScaleLabelFormat + "|" + s.CompanyName +
           "|" + s.CompanyAddress + "|" + s.CompanyTel + "|" + (s.AutoCutPaper ? "cut" : "-") +
           "|" + (s.DrawerInUse ? "drawer" : "-") + "|" + (s.TenderMustCover ? "cover" : "-") +
           "|" + (s.DisplayInUse ? "display" : "-") + "|" + std::to_string(s.DisplayPort) + "|" +
           std::to_string(s.DisplayBaud);
}

class ConsoleTest : public ::testing::Test {
protected:
    ConsoleTest() {
        if (auto* app = qobject_cast<StationApplication*>(QCoreApplication::instance()))
            app->SetMessageBoxes(&boxes);
        settings = LoadStationSettings(Ini());
    }
    ~ConsoleTest() override {
        console.reset();
        if (auto* app = qobject_cast<StationApplication*>(QCoreApplication::instance()))
            app->SetMessageBoxes(nullptr);
    }

    IniFile Ini() const { return IniFile(FindSettingsFile(folder.Dir())); }
    std::string Read(setup_key::Key key) const { return ReadSetting(Ini(), key); }
    void Set(setup_key::Key key, const char* value) {
        IniFile ini = Ini();
        WriteSetting(ini, key, value);
    }
    // Replaces setup.ini with the text, stored in GBK as an installation does.
    void WriteSetupIni(const std::string& utf8) {
        std::ofstream(folder.File("setup.ini"), std::ios::binary) << ToGbk(utf8);
    }
    std::string SetupIniBytes() const { return test::ReadFileBytes(folder.File("setup.ini")); }

    ConsoleWindow& Console() {
        if (!console)
            console =
                std::make_unique<ConsoleWindow>(folder.Databases(), settings, folder.Dir(), boxes);
        return *console;
    }
    void Fill() { Console().FillConsoleFromSettings(Ini()); }
    QRadioButton* Radio(const char* name) { return Child<QRadioButton>(&Console(), name); }
    // The names of the checked buttons among those given.
    std::vector<std::string> Checked(const std::vector<const char*>& names) {
        std::vector<std::string> checked;
        for (const char* name : names) {
            if (Radio(name)->isChecked())
                checked.push_back(name);
        }
        return checked;
    }
    void Save() { Console().saveSettingsButton->click(); }
    const Box& LastBox() const { return boxes.Shown().back(); }

    test::StationFolder folder;
    test::ScriptedMessageBoxes boxes;
    StationSettings settings;
    std::unique_ptr<ConsoleWindow> console;
};

const std::vector<const char*> kScale = {"scaleWeightRadio", "scalePriceRadio"};
const std::vector<const char*> kWidth = {"width32Radio", "width40Radio", "defaultPrinterRadio"};
const std::vector<const char*> kMode = {"printInstantlyRadio", "printAtSettlementRadio"};
const std::vector<const char*> kCut = {"autoCutRadio"};
const std::vector<const char*> kPort = {"com1Radio", "com2Radio", "com3Radio", "com4Radio",
                                        "noDisplayRadio"};
const std::vector<const char*> kDrawer = {"drawerInUseRadio", "noDrawerRadio"};
const std::vector<const char*> kPay = {"tenderMustCoverRadio", "tenderMayFallShortRadio"};

TEST_F(ConsoleTest, TheFrameAndPagesAreThereAndTheTitleRunsDown) {
    ConsoleWindow& c = Console();
    EXPECT_EQ(c.windowTitle(), "恒远软件");
    EXPECT_EQ(c.titleLabel->text(), "系\r\n统\r\n管\r\n理\r\n设\r\n置");
    EXPECT_EQ(c.f1HintLabel->text(), "F1快速回到查询框");
    EXPECT_EQ(c.backToLoginButton->text(), "返回登陆界面(&R)");
    EXPECT_EQ(c.exitButton->text(), "退出(&X)");
    ASSERT_EQ(c.pages->count(), 4);
    const char* titles[] = {"系统设置", "查询帐目", "商品录入", "数据维护"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.pages->tabText(i), titles[i]);
    EXPECT_EQ(c.pages->currentIndex(), 0);
    EXPECT_EQ(c.keepDaysField->text(), "30");
    EXPECT_EQ(c.baudCombo->count(), 4);
    EXPECT_EQ(c.baudCombo->itemText(0), "1200");
    EXPECT_EQ(c.baudCombo->itemText(3), "9600");
}

// ---- The goods-initialisation state read at creation ----

struct InitialisationCase {
    const char* name;
    int rows;  // 0 or 1 row in UTemp
    bool useTemp;
    bool startEnabled;
    bool finishEnabled;
};

// Failures name the case rather than dumping its bytes.
template <typename Case>
void PrintCase(const Case& c, std::ostream* out) {
    *out << c.name;
}
void PrintTo(const InitialisationCase& c, std::ostream* out) {
    PrintCase(c, out);
}

class ConsoleInitialisationTest : public ConsoleTest,
                                  public ::testing::WithParamInterface<InitialisationCase> {};

TEST_P(ConsoleInitialisationTest, TheUTempRowSetsTheTwoButtons) {
    const InitialisationCase& c = GetParam();
    data::Query q(folder.Sales());
    q.SetSql("select * from UTemp");
    q.Open();
    if (c.rows == 0) {
        q.Delete();
    } else {
        q.Edit();
        q.SetField("UseTemp", c.useTemp);
        q.Post();
    }
    EXPECT_EQ(Console().goodsPage->startInitialisationButton->isEnabled(), c.startEnabled);
    EXPECT_EQ(Console().goodsPage->finishInitialisationButton->isEnabled(), c.finishEnabled);
}

INSTANTIATE_TEST_SUITE_P(, ConsoleInitialisationTest,
                         ::testing::Values(InitialisationCase{"Normal", 1, true, true, false},
                                           InitialisationCase{"UnderWay", 1, false, false, true},
                                           InitialisationCase{"NoRow", 0, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Filling the settings page ----

TEST_F(ConsoleTest, AFileWithOnlyTheShopNameShowsTheFallbacksAndSavesNoWidthOrPort) {
    WriteSetupIni("[Companyinfo]\r\nName=恒远超市\r\n");
    settings = LoadStationSettings(Ini());
    Fill();
    ConsoleWindow& c = Console();
    EXPECT_EQ(c.companyNameLabel->text(), "恒远超市");
    EXPECT_EQ(c.addressField->text(), "");
    EXPECT_EQ(c.telephoneField->text(), "");
    EXPECT_EQ(Checked(kScale), std::vector<std::string>{"scalePriceRadio"});
    EXPECT_EQ(Checked(kWidth), std::vector<std::string>{});
    EXPECT_EQ(Checked(kMode), std::vector<std::string>{"printAtSettlementRadio"});
    EXPECT_EQ(Checked(kCut), std::vector<std::string>{});
    EXPECT_EQ(Checked(kPort), std::vector<std::string>{});
    EXPECT_EQ(c.baudCombo->currentIndex(), -1);
    EXPECT_EQ(Checked(kDrawer), std::vector<std::string>{"noDrawerRadio"});
    EXPECT_EQ(Checked(kPay), std::vector<std::string>{"tenderMustCoverRadio"});

    Save();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(LastBox().caption, "成功");
    EXPECT_EQ(LastBox().text, "成功保存设置！");
    EXPECT_EQ(LastBox().icon, BoxIcon::Information);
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
    EXPECT_EQ(settings.PrinterWidth, "");
    EXPECT_FALSE(settings.AutoCutPaper);
    EXPECT_FALSE(settings.DrawerInUse);
    EXPECT_TRUE(settings.TenderMustCover);
}

TEST_F(ConsoleTest, TextsGoToTheirFieldsAndTheBaudSelectsOnlyAnExactItem) {
    Set(setup_key::kCompanyAddress, "解放路1号");
    Set(setup_key::kKeepDays, "45");
    Set(setup_key::kDisplayBaud, "9600");
    Fill();
    ConsoleWindow& c = Console();
    EXPECT_EQ(c.companyNameLabel->text(), "恒远超市");
    EXPECT_EQ(c.addressField->text(), "解放路1号");
    EXPECT_EQ(c.telephoneField->text(), "0571-88886666");
    EXPECT_EQ(c.keepDaysField->text(), "45");
    EXPECT_EQ(c.baudCombo->currentText(), "9600");
    for (const char* baud : {"19200", "", "960"}) {
        Set(setup_key::kDisplayBaud, baud);
        Fill();
        EXPECT_EQ(c.baudCombo->currentIndex(), -1) << baud;
        EXPECT_EQ(c.baudCombo->currentText(), "") << baud;
    }
}

struct FillCase {
    const char* name;
    setup_key::Key key;
    const char* before;  // the value at the previous showing
    const char* value;
    const std::vector<const char*>* group;
    const char* checked;  // nullptr: none of the group
};

void PrintTo(const FillCase& c, std::ostream* out) {
    PrintCase(c, out);
}

class ConsoleFillTest : public ConsoleTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ConsoleFillTest, EachValueChecksItsButtonOrLeavesTheGroup) {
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
INSTANTIATE_TEST_SUITE_P(
    , ConsoleFillTest,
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
    const char* button;  // clicked before saving
    setup_key::Key key;
    const char* written;
    std::string StationSettings::*text = nullptr;  // the field that follows the key, if any
    bool StationSettings::*flag = nullptr;
    bool flagValue = false;
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    PrintCase(c, out);
}

class ConsoleSaveTest : public ConsoleTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(ConsoleSaveTest, TheChosenButtonReachesTheFileAndMemoryAtOnce) {
    const SaveCase& c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(
    , ConsoleSaveTest,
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

TEST_F(ConsoleTest, AnEditedAddressIsWrittenButReceiptsKeepTheLoadedOne) {
    Fill();
    Console().addressField->setText("新地址");
    Console().telephoneField->setText("110");
    Save();
    EXPECT_EQ(Read(kCompanyAddress), "新地址");
    EXPECT_EQ(Read(kCompanyTel), "110");
    EXPECT_EQ(settings.CompanyAddress, "人民路88号");
    EXPECT_EQ(settings.CompanyTel, "0571-88886666");
}

TEST_F(ConsoleTest, UnknownWidthStaysInFileAndMemoryWhileAnUnknownBaudIsWrittenEmpty) {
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
    EXPECT_EQ(Read(kDisplayBaud), "");
    EXPECT_NE(SetupIniBytes().find("Baud=\r\n"), std::string::npos);
}

TEST_F(ConsoleTest, AnUnwritableFileStopsAtTheFirstKeyAndChangesNothing) {
    // The program folder is a regular file: setup.ini can be neither read nor written.
    console =
        std::make_unique<ConsoleWindow>(folder.Databases(), settings, folder.File("lpt1"), boxes);
    Fill();
    Radio("tenderMayFallShortRadio")->click();
    Radio("width40Radio")->click();
    std::string before = Describe(settings);
    std::string fileBefore = SetupIniBytes();
    Save();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(LastBox().caption, "错误");
    // The station's words, then which file and why.
    const std::string text = LastBox().text;
    EXPECT_EQ(text.substr(0, text.find('\n')), "保存中出错！");
    EXPECT_NE(
        text.find("\n无法保存设置文件 " + (folder.File("lpt1") / "setup.ini").string() + "："),
        std::string::npos)
        << text;
    EXPECT_NE(test::SplitMessage(text).detail, "") << text;
    EXPECT_EQ(LastBox().icon, BoxIcon::Error);
    EXPECT_EQ(Describe(settings), before);
    EXPECT_EQ(SetupIniBytes(), fileBefore);
    EXPECT_EQ(test::ReadFileBytes(folder.File("lpt1")), "");
}

TEST_F(ConsoleTest, AFailureHalfWayKeepsWhatWasWrittenAndMemoryMatchesTheFile) {
    Fill();
    Console().addressField->setText("新地址");
    // A pasted line break cannot be stored in one line: the telephone key fails.
    Console().telephoneField->setText("110\n[MoneyBox]");
    Radio("scaleWeightRadio")->click();
    Radio("tenderMayFallShortRadio")->click();
    Radio("drawerInUseRadio")->click();
    std::string before = Describe(settings);
    Save();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(LastBox().text, "保存中出错！\n无法保存设置文件 " +
                                  folder.File("setup.ini").string() + "：值不能包含换行");
    EXPECT_EQ(Read(kCompanyAddress), "新地址");
    EXPECT_EQ(Read(kCompanyTel), "0571-88886666");
    EXPECT_EQ(Read(kTenderMayFallShort), "否");
    EXPECT_EQ(Read(kDrawerInUse), "否");
    EXPECT_EQ(Describe(settings), before);
}

// ---- The days to keep ----

TEST_F(ConsoleTest, AKeyThatLeavesNoWholeNumberInTheDaysIsUndone) {
    ConsoleWindow& c = Console();
    QLineEdit* days = c.keepDaysField;
    days->setText("30");
    days->end(false);
    TypeText(days, "a");
    EXPECT_EQ(days->text(), "30");
    EXPECT_EQ(c.LastKeepDaysText(), "30");
    TypeText(days, "5");
    EXPECT_EQ(days->text(), "305");

    QTest::keyClick(days, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(days, Qt::Key_Delete);
    EXPECT_EQ(days->text(), "305");

    QTest::keyClick(days, Qt::Key_Backspace);
    QTest::keyClick(days, Qt::Key_Backspace);
    EXPECT_EQ(days->text(), "3");
    QTest::keyClick(days, Qt::Key_Backspace);  // the last digit stays
    EXPECT_EQ(days->text(), "3");
}

TEST_F(ConsoleTest, SavingTheDaysWritesThemAndChangesNothingElse) {
    Fill();
    std::string before = Describe(settings);
    Console().keepDaysField->setText("7");
    Console().saveKeepDaysButton->click();
    EXPECT_EQ(Read(kKeepDays), "7");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(LastBox().caption, "成功");
    EXPECT_EQ(LastBox().text, "保存成功");
    EXPECT_EQ(LastBox().icon, BoxIcon::Information);
    EXPECT_EQ(Describe(settings), before);
    EXPECT_EQ(Read(kPrinterWidth), "32");
}

// ---- Keys and the ways out ----

TEST_F(ConsoleTest, F1JumpsToTheGoodsSearchFromAnyPage) {
    ConsoleWindow& c = Console();
    c.show();
    c.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&c));
    for (int page : {0, 1, 3}) {
        c.pages->setCurrentIndex(page);
        QWidget* focus = page == 3 ? static_cast<QWidget*>(c.keepDaysField) : c.pages;
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F1);
        EXPECT_EQ(c.pages->currentIndex(), 2) << page;
        EXPECT_EQ(QApplication::focusWidget(), c.goodsPage->searchField) << page;
    }
    EXPECT_TRUE(boxes.Shown().empty());
    c.hide();
}

struct ExitRoute {
    const char* name;
    std::function<void(ConsoleWindow*)> take;
    int result;
};

void PrintTo(const ExitRoute& c, std::ostream* out) {
    PrintCase(c, out);
}

class ConsoleExitTest : public ConsoleTest, public ::testing::WithParamInterface<ExitRoute> {};

TEST_P(ConsoleExitTest, AsksFirstNoStaysYesLeavesWithTheRoutesResult) {
    const ExitRoute& route = GetParam();
    Fill();
    Console().addressField->setText("未保存的地址");
    ModalScript script;
    script.Then("ConsoleWindow", [this, &route](QWidget* w) {
        auto* c = static_cast<ConsoleWindow*>(w);
        EXPECT_TRUE(c->windowState() & Qt::WindowMaximized);
        boxes.QueueAnswer(BoxAnswer::No);
        route.take(c);
        EXPECT_TRUE(c->isVisible());
        EXPECT_EQ(c->addressField->text(), "未保存的地址");
        boxes.QueueAnswer(BoxAnswer::Yes);
        route.take(c);
    });
    EXPECT_EQ(Console().exec(), route.result);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    for (const Box& box : boxes.Shown()) {
        EXPECT_EQ(box.caption, "退出");
        EXPECT_EQ(box.text, "确定退出吗？");
        EXPECT_EQ(box.icon, BoxIcon::Question);
        EXPECT_EQ(box.buttons, BoxButtons::YesNo);
        EXPECT_EQ(box.defaultAnswer, BoxAnswer::No);
    }
}

INSTANTIATE_TEST_SUITE_P(
    , ConsoleExitTest,
    ::testing::Values(
        ExitRoute{"BackToLogin", [](ConsoleWindow* c) { c->backToLoginButton->click(); }, 6},
        ExitRoute{"ExitButton", [](ConsoleWindow* c) { c->exitButton->click(); }, 2},
        ExitRoute{"Esc", [](ConsoleWindow* c) { QTest::keyClick(c->addressField, Qt::Key_Escape); },
                  2},
        ExitRoute{"CloseBox", [](ConsoleWindow* c) { c->close(); }, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, TheNextShowingOpensOnThePageTheLastOneEndedOn) {
    ModalScript script;
    script
        .Then("ConsoleWindow",
              [this](QWidget* w) {
                  auto* c = static_cast<ConsoleWindow*>(w);
                  EXPECT_EQ(c->pages->currentIndex(), 0);
                  c->pages->setCurrentIndex(3);
                  boxes.QueueAnswer(BoxAnswer::Yes);
                  c->backToLoginButton->click();
              })
        .Then("ConsoleWindow", [this](QWidget* w) {
            auto* c = static_cast<ConsoleWindow*>(w);
            EXPECT_EQ(c->pages->currentIndex(), 3);
            boxes.QueueAnswer(BoxAnswer::Yes);
            c->exitButton->click();
        });
    Fill();
    EXPECT_EQ(Console().exec(), ConsoleWindow::kResultBackToLogin);
    Fill();
    EXPECT_EQ(Console().exec(), ConsoleWindow::kResultExit);
}

}  // namespace
}  // namespace pos
