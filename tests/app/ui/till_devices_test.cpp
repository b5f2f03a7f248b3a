// The devices of a till named in setup.ini: the receipt printer (with the
// drawer on it) and the customer display's serial port, driven through the
// real windows.
#include <gtest/gtest.h>
#include <termios.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <fstream>

#include "backoffice/back_office_rows.h"
#include "backoffice/ui/console_window.h"
#include "backoffice/ui/settings_page.h"
#include "checkout/ui/payment_window.h"
#include "data/ini_file.h"
#include "data/schema.h"
#include "platform/receipt_layout.h"
#include "platform/ui/station_application.h"
#include "support/pseudo_terminal.h"
#include "support/ui/modal_script.h"
#include "support/ui/station_window_fixture.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using test::LogIn;
using test::ModalScript;
using test::TypeAndEnter;

// One till's day in short: the login's header, a scan, the drawer command, and
// a settlement that opens the drawer too.
class TillJourney : public test::StationWindowTest {
public:
    TillJourney() : StationWindowTest(/*demo=*/true) { SetSetting("MoneyBox", "Use", "是"); }
    void TestBody() override {}
    using StationWindowTest::boxes;
    using StationWindowTest::folder;
    using StationWindowTest::lockDir;
    using StationWindowTest::SetSetting;

    void Sell() {
        ASSERT_TRUE(CashierLogsIn());
        Form().show();
        QLineEdit* code = Form().codeField;
        TypeAndEnter(code, "100001");  // 2.50
        TypeAndEnter(code, "888");
        QTest::keyClick(code, Qt::Key_Plus, Qt::KeypadModifier);
        PaymentWindow* pay = Form().Payment();
        pay->tenderedField->clear();
        TypeAndEnter(pay->tenderedField, "10");
        ASSERT_EQ(Count("maintick"), 1);
    }
};

TEST(TillDevices, ReceiptsAndTheDrawerGoToThePrinterNamedInTheSettings) {
    std::string toLpt1;
    {
        TillJourney plain;
        plain.Sell();
        toLpt1 = plain.folder.PrinterBytes();
        EXPECT_TRUE(plain.boxes.Shown().empty());
    }
    ASSERT_NE(toLpt1.find(std::string("\x1b\x70\x00\x3c\xff", 5)), std::string::npos);

    TillJourney wired;
    const fs::path device = wired.lockDir / "usb-lp0";  // stands in for /dev/usb/lp0
    std::ofstream(device).flush();
    wired.SetSetting("Devices", "LPT1", device.c_str());
    wired.Sell();
    EXPECT_TRUE(wired.boxes.Shown().empty());
    // Byte for byte what "lpt1" gets without the setting, both drawer kicks included.
    EXPECT_EQ(test::ReadFileBytes(device), toLpt1);
    EXPECT_EQ(wired.folder.PrinterBytes(), "");
}

class DisplayOnASerialPort : public test::StationWindowTest {
protected:
    DisplayOnASerialPort() : StationWindowTest(/*demo=*/true) {
        SetSetting("PrinterSetup", "printstyle", "结算打印");
        SetSetting("ClientLED", "Port", "Com2");
        SetSetting("ClientLED", "Baud", "4800");
    }
};

TEST_F(DisplayOnASerialPort, EachLineReachesThePortNamedInTheSettingsAtItsBaud8N1) {
    test::PseudoTerminal port;  // stands in for /dev/ttyUSB0
    SetSetting("Devices", "Com2", port.SlavePath().c_str());
    ASSERT_TRUE(CashierLogsIn());
    Form().show();
    TypeAndEnter(Form().codeField, "100001");  // 2.50
    TypeAndEnter(Form().codeField, "100010");  // 2.50
    const std::string expected =
        "\x1bQA\xa3\xa4"
        "2.50\r\x1bQA\xa3\xa4"
        "5.00\r";
    EXPECT_EQ(port.Read(expected.size()), expected);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(Form().statusNotePanel->text(), "");

    termios settings = port.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&settings), B4800);
    EXPECT_EQ(cfgetispeed(&settings), B4800);
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(settings.c_oflag & OPOST, 0u);  // the bytes leave untranslated
    // The port of the default naming was never touched.
    EXPECT_FALSE(fs::exists(lockDir / "ttyS1"));
}

TEST_F(DisplayOnASerialPort, ADisplayThatCannotOpenIsSaidAtTheLoginAndTheSaleGoesOn) {
    const fs::path missing = lockDir / "ttyUSB9";
    SetSetting("Devices", "Com2", missing.c_str());
    ASSERT_TRUE(CashierLogsIn());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "错误");
    EXPECT_EQ(boxes.Shown()[0].icon, BoxIcon::Error);
    EXPECT_NE(BoxTexts()[0].find("收款照常进行"), std::string::npos);
    EXPECT_NE(BoxTexts()[0].find(missing.string()), std::string::npos);

    Form().show();
    TypeAndEnter(Form().codeField, "100001");
    TypeAndEnter(Form().codeField, "100010");
    EXPECT_EQ(Form().lineList->topLevelItemCount(), 2);
    EXPECT_EQ(boxes.Shown().size(), 1u);  // each line only notes it
    EXPECT_NE(Form().statusNotePanel->text().toStdString().find(missing.string()),
              std::string::npos);
}

// The console rewrites its own keys only: the till's devices stay as the shop set them.
TEST_F(DisplayOnASerialPort, SavingTheConsoleSettingsKeepsTheDevices) {
    const fs::path device = lockDir / "usb-lp0";
    std::ofstream(device).flush();
    SetSetting("Devices", "LPT1", device.c_str());
    SetSetting("Devices", "Com4", "/dev/ttyUSB3");
    const std::string devicesSection =
        "[Devices]\r\nLPT1=" + device.string() + "\r\nCom4=/dev/ttyUSB3\r\n";
    ASSERT_NE(test::ReadFileBytes(folder.File("setup.ini")).find(devicesSection),
              std::string::npos);
    ModalScript script;
    script.Then("LoginWindow", LogIn("系统管理员", "8888"))
        .Then("ConsoleWindow",
              [this](QWidget* w) {
                  auto* console = static_cast<ConsoleWindow*>(w);
                  console->settingsPage->printInstantlyRadio->setChecked(true);
                  console->settingsPage->saveSettingsButton->click();
                  boxes.QueueAnswer(BoxAnswer::Yes);
                  console->backToLoginButton->click();
              })
        .Then("LoginWindow", LogIn("收银员", "1111"));
    ASSERT_TRUE(TheStation().StartUp());
    EXPECT_EQ(BoxTexts().front(), "成功保存设置！");
    EXPECT_NE(test::ReadFileBytes(folder.File("setup.ini")).find(devicesSection),
              std::string::npos);
    // The header at the login went to the device the section names.
    EXPECT_NE(test::ReadFileBytes(device), "");
    EXPECT_EQ(folder.PrinterBytes(), "");
}

// A till wired by pos-setup: the header of the first ticket goes to the printer
// its "lpt1" links to, and each line's total to the display port it named.
TEST(TillDevices, AFolderWiredByPosSetupPrintsAndDisplaysOnThoseDevices) {
    test::TempDir place;
    test::PseudoTerminal display;  // stands in for /dev/ttyUSB0
    const fs::path printer = place / "usb-lp0";
    std::ofstream(printer).flush();
    const fs::path shop = place / "shop";
    const std::string command = std::string(POS_SETUP_EXE) + " '" + shop.string() +
                                "' --printer '" + printer.string() + "' --display '" +
                                display.SlavePath().string() + "' --baud 4800 >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    {
        data::Connection goods;
        goods.Open(data::kGoodsConnectionString, shop);
        test::ExecSql(goods,
                      "insert into Goods (GoodsID, Code, GdsName, Unit, Price, Price1) "
                      "values ('A001', '6901', '可乐', '瓶', 10000, 25000)");
    }

    test::ScriptedMessageBoxes boxes;
    auto* app = qobject_cast<StationApplication*>(QCoreApplication::instance());
    if (app != nullptr)
        app->SetMessageBoxes(&boxes);
    StationEnvironment env;
    env.boxes = &boxes;
    env.workDir = shop;
    env.programDir = shop;
    env.instanceLockFile = place / "LXPosFF.lock";
    env.now = [] { return DateTime::FromCivil(2026, 3, 31, 10, 0, 0); };
    {
        Station station(env);
        ModalScript script;
        script.Then("LoginWindow", LogIn("收银员", "1111"));
        ASSERT_TRUE(station.StartUp());
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_EQ(test::ReadFileBytes(printer),
                  PrintHeader32("恒远超市", "人民路88号", "0571-88886666"));
        station.Window()->show();
        TypeAndEnter(station.Window()->codeField, "6901");
        const std::string line =
            "\x1bQA\xa3\xa4"
            "2.50\r";
        EXPECT_EQ(display.Read(line.size()), line);
        termios settings = display.SlaveSettings();
        EXPECT_EQ(cfgetospeed(&settings), B4800);
    }
    if (app != nullptr)
        app->SetMessageBoxes(nullptr);
}

}  // namespace
}  // namespace pos
