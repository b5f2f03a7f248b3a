// The station's start-up, login loop and shut-down, driven through the real
// windows with key presses; boxes answered by the scripted message boxes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>

#include "access/ui/login_window.h"
#include "backoffice/ui/console_window.h"
#include "common/number_text.h"
#include "common/password_scramble.h"
#include "data/ini_file.h"
#include "data/query.h"
#include "platform/receipt_layout.h"
#include "cashier/ui/cashier_window.h"
#include "support/message_text.h"
#include "support/pseudo_terminal.h"
#include "support/scripted_message_boxes.h"
#include "support/station_folder_fixture.h"
#include "support/ui/modal_script.h"
#include "support/ui/station_window_fixture.h"
#include "support/write_refusal.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using test::ModalScript;
using test::ScriptedMessageBoxes;
using test::StationFolder;

using test::LogIn;

// Adds nothing to test::StationWindowTest. Every fixture member used below (folder, boxes,
// lockDir, TheStation, Form, CashierLogsIn, SetSetting, BoxTexts, Count) comes from that base.
class StartupTest : public test::StationWindowTest {};

TEST_F(StartupTest, ACashierLoginReadiesTheCashierWindow) {
    ASSERT_TRUE(CashierLogsIn());
    CashierWindow& f = Form();
    EXPECT_EQ(f.windowTitle(), "POS收款系统");
    EXPECT_EQ(f.ticketNumberCaption->text(), "单号:");
    // The stored counter comes out zero-padded to 13 digits with no prefix, since this
    // installation's Ticknum row has none.
    EXPECT_EQ(f.ticketNumberLabel->text(), "0000000000001");
    EXPECT_EQ(f.clockLabel->text(), "2026-03-31 10:00:00");
    // The running timer is what keeps the clock label current after the login.
    EXPECT_TRUE(f.clockTimer->isActive());
    // Once the cashier window has taken over, the login window is released. No console exists
    // because no administrator logged in.
    EXPECT_EQ(TheStation().Login(), nullptr);  // released
    EXPECT_EQ(TheStation().Console(), nullptr);
    // Checked with ASSERT so the next line can dereference linesWriter. headerWriter is only
    // checked for existence.
    ASSERT_TRUE(f.linesWriter && f.headerWriter);
    EXPECT_TRUE(f.linesWriter->IsOpen());
    EXPECT_TRUE(boxes.Shown().empty());
    // The new installation prints instantly on a 32-column printer: the header is out.
    EXPECT_EQ(folder.PrinterBytes(), PrintHeader32("恒远超市", "人民路88号", "0571-88886666"));
}

// The counter row is edited in place. Open leaves the query on the table's first row, which Edit
// and Post then change.
TEST_F(StartupTest, TheTicketNumberContinuesTheStoredCounter) {
    data::Query q(folder.Sales());
    q.SetSql("select * from Ticknum");
    q.Open();
    q.Edit();
    q.SetField("发票号", "NO");
    q.SetField("发票号数", 41);
    q.Post();
    ASSERT_TRUE(CashierLogsIn());
    // The stored prefix is followed by counter + 1 padded to 13 digits: 41 + 1 = 42 gives "NO" +
    // "0000000000042".
    EXPECT_EQ(Form().ticketNumberLabel->text(), "NO0000000000042");
}

// Under the default print mode the header goes out at login (see the first test). This mode defers
// all printing, so the printer file stays empty.
TEST_F(StartupTest, SettlementPrintModePrintsNothingAtLogin) {
    SetSetting("PrinterSetup", "printstyle", "结算打印");
    ASSERT_TRUE(CashierLogsIn());
    EXPECT_EQ(folder.PrinterBytes(), "");
}

// A folder in place of the printer file makes every write fail. The start-up check warns, No
// carries on, and the login's header print then fails on its own.
TEST_F(StartupTest, APrinterThatCannotBeWrittenIsWarnedOfAndDoesNotStopTheLogin) {
    fs::remove(folder.File("lpt1"));
    fs::create_directory(folder.File("lpt1"));  // nothing can be written there
    // The answer is queued before StartUp, because the warning is answered from the queue the
    // moment it appears.
    boxes.QueueAnswer(BoxAnswer::No);
    ASSERT_TRUE(CashierLogsIn());
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].caption, "警告");
    // The warning names the full printer path, followed directly by the "cannot be written" text.
    EXPECT_NE(boxes.Shown()[0].text.find(folder.File("lpt1").string() + " 不能写入"),
              std::string::npos);
    EXPECT_EQ(boxes.Shown()[1].caption, "错误");  // the first header could not be printed
}

// The station's "lpt1" leads to a printer that is not plugged in.
class UnpluggedPrinterTest : public StartupTest {
protected:
    // The link's target under lockDir/usb is never created here, so lpt1 is a dangling link.
    UnpluggedPrinterTest() {
        fs::remove(folder.File("lpt1"));
        fs::create_symlink(lockDir / "usb" / "lp0", folder.File("lpt1"));
    }
};

TEST_F(UnpluggedPrinterTest, TheWarningSaysWhatToDoHereAndYesQuits) {
    // Yes to the start-up warning ends the program normally: StartUp returns false and the exit
    // code is 0.
    boxes.QueueAnswer(BoxAnswer::Yes);
    EXPECT_FALSE(TheStation().StartUp());
    EXPECT_EQ(TheStation().ExitCode(), 0);
    EXPECT_EQ(TheStation().Window(), nullptr);  // not even the databases were opened
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const Box& box = boxes.Shown()[0];
    EXPECT_EQ(box.caption, "警告");
    EXPECT_EQ(box.icon, BoxIcon::Warning);
    EXPECT_EQ(box.buttons, BoxButtons::YesNo);
    // Two newlines make three lines: the opening warning, a middle line with the link and the fix,
    // and the closing question.
    EXPECT_EQ(std::count(box.text.begin(), box.text.end(), '\n'), 2);
    EXPECT_EQ(
        box.text.rfind("你的系统没有安装打印机，在没有接通打印机或没有打开打印机电源的情况下，"
                       "使用本软件的打印功能可能会引起假死机!\r\n",
                       0),
        0u);
    // The middle line shows the link, an arrow, and the target that could not be found.
    EXPECT_NE(box.text.find(folder.File("lpt1").string() + " → " +
                            (lockDir / "usb" / "lp0").string() + " 找不到"),
              std::string::npos);
    // The hint adds the user to the lp group, the usual owner of printer devices.
    EXPECT_NE(box.text.find("sudo usermod -aG lp"), std::string::npos);
    EXPECT_TRUE(box.text.ends_with("\r\n现在退出此程序吗？是(Y)/否(N)"));
}

// No carries on to the login. The dangling link then makes the login's header print fail, which
// shows a second box.
TEST_F(UnpluggedPrinterTest, NoGoesOnToTheLogin) {
    boxes.QueueAnswer(BoxAnswer::No);
    EXPECT_TRUE(CashierLogsIn());
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].caption, "错误");  // the header at the login, as always
}

// The Devices/LPT1 setting replaces lpt1 as the printer path. lpt1 still dangles, yet no warning
// appears and the header lands in the plain file the setting names.
TEST_F(UnpluggedPrinterTest, APrinterSetInTheSettingsIsTheOneChecked) {
    const fs::path device = lockDir / "receipt-printer";
    std::ofstream(device).flush();
    SetSetting("Devices", "LPT1", device.c_str());
    EXPECT_TRUE(CashierLogsIn());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(test::ReadFileBytes(device),
              PrintHeader32("恒远超市", "人民路88号", "0571-88886666"));
}

TEST_F(StartupTest, ASecondCopyEndsSilently) {
    // While `first` lives, the lock is held as if another station were running. It stays held to
    // the end of the test.
    auto first = InstanceLock::TryAcquire(lockDir / "LXPosFF.lock");
    ASSERT_TRUE(first.has_value());
    fs::remove(folder.File("lpt1"));  // not even the printer question is asked
    // No box appears even though the printer file is gone, so the lock is checked before the
    // printer check.
    EXPECT_FALSE(TheStation().StartUp());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(TheStation().Login(), nullptr);
}

// Removing one database makes the connection fail. The folder listing and the sales bytes are
// captured first, to show a failed start adds, removes and alters nothing.
TEST_F(StartupTest, ADatabaseThatWillNotOpenEndsTheProgramAndChangesNothing) {
    fs::remove(folder.File("J3001997.mdb"));
    std::string sales = test::ReadFileBytes(folder.File("LXdata.mdb"));
    std::set<fs::path> before(fs::directory_iterator(folder.Dir()), fs::directory_iterator());
    EXPECT_FALSE(TheStation().StartUp());
    // The station's message, then the reason from the database layer.
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(BoxTexts()[0], "连接数据库错误!");
    // The second box is the database layer's reason, and it names the missing file.
    EXPECT_NE(BoxTexts()[1].find("J3001997.mdb"), std::string::npos);
    EXPECT_EQ(boxes.Shown()[0].caption, "错误");
    EXPECT_EQ(boxes.Shown()[0].icon, BoxIcon::Error);
    std::set<fs::path> after(fs::directory_iterator(folder.Dir()), fs::directory_iterator());
    EXPECT_EQ(after, before);
    EXPECT_EQ(test::ReadFileBytes(folder.File("LXdata.mdb")), sales);
}

// A sales file that is no database any more (garbage over it), as the shop
// meets it: the station's message, then which file, that the copy of the last
// shut-down is LXdata.bak and how to put it back. The engine's words come only
// as the last line; no statement of the program's.
class DamagedSalesFile : public StartupTest {
protected:
    // Truncates the sales file and fills it with 3 × 4096 = 12288 copies of one byte. The engine
    // then no longer recognises it as a database.
    void Damage() {
        std::ofstream(folder.File("LXdata.mdb"), std::ios::binary | std::ios::trunc)
            << std::string(3 * 4096, '\xA5');
    }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT only works in functions returning
    // void. On a wrong box count it returns empty parts, so the caller's comparisons fail instead
    // of indexing past the end.
    test::MessageParts Reason() {
        EXPECT_FALSE(TheStation().StartUp());
        const std::vector<std::string> texts = BoxTexts();
        EXPECT_EQ(texts.size(), 2u);
        if (texts.size() != 2u)
            return {};
        EXPECT_EQ(texts[0], "连接数据库错误!");
        for (const Box& box : boxes.Shown()) {
            EXPECT_EQ(box.caption, "错误");
            EXPECT_EQ(box.icon, BoxIcon::Error);
        }
        // The explanation must not carry the engine's query text or its internal table name.
        EXPECT_EQ(texts[1].find("select"), std::string::npos) << texts[1];
        EXPECT_EQ(texts[1].find("sqlite_master"), std::string::npos) << texts[1];
        // main is then compared with the station's explanation, and detail with the engine's own
        // words.
        return test::SplitMessage(texts[1]);
    }
    // The full paths, as the message names them.
    std::string Sales() const { return folder.File("LXdata.mdb").string(); }
    std::string Copy() const { return folder.File("LXdata.bak").string(); }
};

TEST_F(DamagedSalesFile, SaysHowToPutBackTheCopyOfTheLastShutDown) {
    // Copied before Damage, so LXdata.bak is an intact database.
    fs::copy_file(folder.File("LXdata.mdb"), folder.File("LXdata.bak"));  // as a shut-down left it
    Damage();
    const test::MessageParts reason = Reason();
    // The -wal and -shm names are the engine's side files, which must also be moved aside before
    // the copy is restored.
    EXPECT_EQ(reason.main,
              "销售数据文件 " + Sales() + " 已损坏或不是数据库文件。上次正常退出时的副本保存在 " +
                  Copy() +
                  "：退出本程序，把 LXdata.mdb、LXdata.mdb-wal、LXdata.mdb-shm "
                  "中存在的文件改名保存，再把 LXdata.bak 复制为 LXdata.mdb，然后重新启动本程序。"
                  "上次退出之后结算的销售不在副本中。");
    EXPECT_EQ(reason.detail, "file is not a database");
}

TEST_F(DamagedSalesFile, WithoutACopySaysThereIsNone) {
    Damage();
    const test::MessageParts reason = Reason();
    EXPECT_EQ(reason.main.rfind("销售数据文件 " + Sales() + " 已损坏或不是数据库文件。", 0), 0u)
        << reason.main;
    EXPECT_NE(reason.main.find("没有找到上次正常退出时保存的副本 " + Copy()), std::string::npos)
        << reason.main;
    // Without a copy there is nothing to restore, so no copy-over step may be described.
    EXPECT_EQ(reason.main.find("复制为"), std::string::npos) << reason.main;
    EXPECT_EQ(reason.detail, "file is not a database");
}

TEST_F(StartupTest, AnEmptyCounterTableEndsTheProgramBeforeTheLogin) {
    data::Query q(folder.Sales());
    // Removes every row. With no counter row the ticket number cannot be started.
    q.SetSql("delete from Ticknum");
    q.Exec();
    EXPECT_FALSE(TheStation().StartUp());  // no login step is scripted: none may appear
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"初始化票号出错,程序即将退出!"});
}

TEST_F(StartupTest, FiveFailedLoginsInAnyMixEndTheProgram) {
    ModalScript script;
    // Five failed logins end the program. The failure counter is shared across roles and across
    // the two kinds of error.
    script
        .Then("LoginWindow", LogIn("收银员 ", "1111"))  // a blank after the role: unknown
        .Then("LoginWindow", LogIn("收银员", "1112"))
        .Then("LoginWindow", LogIn("系统管理员", "1111"))
        .Then("LoginWindow", LogIn("经理", ""))
        .Then("LoginWindow", LogIn("系统管理员", "88888"));
    EXPECT_FALSE(TheStation().StartUp());
    // A wrong cashier password shows "密码错误" without the exclamation mark, while the
    // administrator's has one. A role with a trailing blank, or 经理, is unknown.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"没有此用户名!", "密码错误", "密码错误!",
                                                    "没有此用户名!", "密码错误!"}));
    for (const auto& box : boxes.Shown())
        EXPECT_EQ(box.caption, "错误");
}

TEST_F(StartupTest, WithOnlyTheCashiersRowTheAdministratorHasNoPasswordFile) {
    data::Query q(folder.Sales());
    q.SetSql("select * from login");
    q.Open();
    // Last then Delete removes the table's final row, leaving only the cashier's row.
    q.Last();
    q.Delete();
    ModalScript script;
    script.Then("LoginWindow", LogIn("系统管理员", "8888"))
        .Then("LoginWindow", LogIn("收银员", "1111"));
    EXPECT_TRUE(TheStation().StartUp());
    // The failed administrator login shows the one box, and the cashier's login then completes the
    // start.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"找不到密码文件！"});
}

TEST_F(StartupTest, FailuresBeforeAnAdministratorVisitStillCountAfterIt) {
    ModalScript script;
    // Three cashier failures, then a successful administrator visit, then one failure for each
    // role. The fifth failure ends the program, so the visit did not reset the count.
    script.Then("LoginWindow", LogIn("收银员", "x"))
        .Then("LoginWindow", LogIn("收银员", "y"))
        .Then("LoginWindow", LogIn("收银员", "z"))
        .Then("LoginWindow", LogIn("系统管理员", "8888"))
        .Then("ConsoleWindow",
              [this](QWidget* w) {
                  // Queued before the click, because the console's question is answered
                  // synchronously inside click().
                  boxes.QueueAnswer(BoxAnswer::Yes);
                  test::Child<QPushButton>(w, "backToLoginButton")->click();
              })
        .Then("LoginWindow",
              [](QWidget* w) {
                  // Back at the login window: the password is empty, the role kept.
                  auto* login = static_cast<LoginWindow*>(w);
                  EXPECT_EQ(login->passwordField->text(), "");
                  EXPECT_EQ(login->Role(), "系统管理员");
                  // Enter with the kept role submits password "1", which is the fourth failure.
                  test::TypeAndEnter(login->passwordField, "1");
              })
        .Then("LoginWindow", LogIn("收银员", "2"));
    EXPECT_FALSE(TheStation().StartUp());
    // No sixth login step is scripted, so any reset of the counter would leave the program waiting
    // with nothing to answer it.
    EXPECT_EQ(boxes.Shown().size(), 6u);  // five failures and the console's question
}

TEST_F(StartupTest, TheConsoleAsksBeforeEveryWayOut) {
    ModalScript script;
    script.Then("LoginWindow", LogIn("系统管理员", "8888"))
        .Then("ConsoleWindow", [this](QWidget* w) {
            boxes.QueueAnswer(BoxAnswer::No);
            // The Esc key and the exit button both raise the same question, so both boxes below
            // are checked alike.
            QTest::keyClick(w, Qt::Key_Escape);  // asks; No keeps the console
            EXPECT_TRUE(w->isVisible());
            boxes.QueueAnswer(BoxAnswer::Yes);
            test::Child<QPushButton>(w, "exitButton")->click();
        });
    EXPECT_FALSE(TheStation().StartUp());
    ASSERT_EQ(boxes.Shown().size(), 2u);
    for (const auto& box : boxes.Shown()) {
        EXPECT_EQ(box.caption, "退出");
        EXPECT_EQ(box.text, "确定退出吗？");
        EXPECT_EQ(box.icon, BoxIcon::Question);
    }
}

TEST_F(StartupTest, TheLoginWindowCannotBeClosedUntilTheUserLeaves) {
    ModalScript script;
    script.Then("LoginWindow", [](QWidget* w) {
        // Neither close() nor Esc may hide the window. Only the exit button ends the program, and
        // it asks nothing.
        w->close();
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible());
        test::Child<QPushButton>(w, "exitButton")->click();  // 退出(&X)
    });
    EXPECT_FALSE(TheStation().StartUp());
    EXPECT_TRUE(boxes.Shown().empty());
}

// A login that has succeeded once must not turn Esc into a way out: back from
// the console, Esc still leaves the login window open, wherever it is pressed.
TEST_F(StartupTest, EscInTheLoginWindowDoesNothingAfterABackOfficeVisit) {
    struct EscRoute {
        const char* where;
        std::function<void(LoginWindow*)> press;
    };
    // One Esc route for each place the key can arrive, each tried in turn on the same window.
    const EscRoute routes[] = {
        {"password field",
         [](LoginWindow* l) { QTest::keyClick(l->passwordField, Qt::Key_Escape); }},
        {"role field",
         [](LoginWindow* l) { QTest::keyClick(l->roleBox->lineEdit(), Qt::Key_Escape); }},
        {"window", [](LoginWindow* l) { QTest::keyClick(l, Qt::Key_Escape); }},
        // As the window system delivers it: to whatever has the focus.
        {"window system",
         [](LoginWindow* l) { QTest::keyClick(l->windowHandle(), Qt::Key_Escape); }},
    };
    ModalScript script;
    script.Then("LoginWindow", LogIn("系统管理员", "8888"))
        .Then("ConsoleWindow",
              [this](QWidget* w) {
                  boxes.QueueAnswer(BoxAnswer::Yes);
                  test::Child<QPushButton>(w, "backToLoginButton")->click();  // 返回登陆界面(&R)
              })
        .Then("LoginWindow", [&routes](QWidget* w) {
            auto* login = static_cast<LoginWindow*>(w);
            for (const EscRoute& route : routes) {
                route.press(login);
                // An ASSERT in this lambda returns only from the lambda, skipping the remaining
                // routes and the cashier login.
                ASSERT_TRUE(login->isVisible()) << "Esc in the " << route.where;
            }
            // The cashier login lets StartUp succeed, which proves the loop never closed the
            // window.
            LogIn("收银员", "1111")(w);
        });
    EXPECT_TRUE(TheStation().StartUp()) << "the program ended at the login window";
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"确定退出吗？"});  // the console's only
}

// port and baud are the raw setting texts. inUse, portNumber and baudRate are what the station
// must make of them.
struct DisplayCase {
    const char* port;
    const char* baud;
    bool inUse;
    int portNumber;
    int baudRate;
};

class DisplaySettingsAtLogin : public StartupTest,
                               public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplaySettingsAtLogin, AreReadWithoutFailing) {
    SetSetting("ClientLED", "Port", GetParam().port);
    SetSetting("ClientLED", "Baud", GetParam().baud);
    // A display on the port, so the login has nothing to say about it.
    test::PseudoTerminal display;
    if (GetParam().inUse)
        fs::create_symlink(display.SlavePath(),
                           lockDir / ("ttyS" + std::to_string(GetParam().portNumber - 1)));
    ASSERT_TRUE(CashierLogsIn());
    const StationSettings& s = TheStation().Settings();
    EXPECT_EQ(s.DisplayInUse, GetParam().inUse);
    // Port and baud are only checked when the display is in use.
    if (GetParam().inUse) {
        EXPECT_EQ(s.DisplayPort, GetParam().portNumber);
        EXPECT_EQ(s.DisplayBaud, GetParam().baudRate);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// Both port and baud must parse for the display to be in use. A port word without a number, an
// empty value or a non-numeric baud each turn it off without a box.
INSTANTIATE_TEST_SUITE_P(Ports, DisplaySettingsAtLogin,
                         ::testing::Values(DisplayCase{"Com2", "9600", true, 2, 9600},
                                           DisplayCase{"Com4", "1200", true, 4, 1200},
                                           DisplayCase{"不使用", "garbage", false, 0, 0},
                                           DisplayCase{"", "9600", false, 0, 0},
                                           DisplayCase{"Com", "9600", false, 0, 0},
                                           DisplayCase{"Com2", "", false, 0, 0},
                                           DisplayCase{"Com2", "fast", false, 0, 0}));

class ShutDownTest : public StartupTest {
protected:
    // Appends one header row to maintick and two line rows to tick, all under the same ticket
    // number. Each query opens with at most one row, and rows are then appended to it.
    void AddTicket(const std::string& number, DateTime at) {
        data::Query h(folder.Sales());
        h.SetSql("select top 1 * from maintick");
        h.Open();
        h.Append();
        h.SetField("发票编号", number);
        h.SetField("应收", "1");
        h.SetField("日期", at);
        h.Post();
        data::Query l(folder.Sales());
        l.SetSql("select top 1 * from tick");
        l.Open();
        for (int i = 1; i <= 2; ++i) {
            l.Append();
            l.SetField("发票编号", number);
            l.SetField("序号", std::to_string(i));
            l.Post();
        }
    }
    // A and B are a minute apart around the default cut-off, so the purge's boundary decides their
    // fate. The cashier login opens the form that close() shuts.
    void SetUp() override {
        AddTicket("A", DateTime::FromCivil(2026, 3, 1, 10, 0, 0));  // exactly 30 days old
        AddTicket("B", DateTime::FromCivil(2026, 3, 1, 10, 1, 0));  // a minute younger
        ASSERT_TRUE(CashierLogsIn());
    }
    // Ticket numbers from maintick, highest first.
    std::vector<std::string> Headers() {
        data::Query q(folder.Sales());
        q.SetSql("select * from maintick order by 发票编号 Desc");
        q.Open();
        std::vector<std::string> out;
        for (; !q.Eof(); q.Next())
            out.push_back(q.FieldByName("发票编号").AsText());
        return out;
    }
};

TEST_F(ShutDownTest, NoKeepsTheStationRunningWithAnEmptyCodeField) {
    Form().show();
    Form().codeField->setText("6901");
    boxes.QueueAnswer(BoxAnswer::No);
    // No refuses the close, clears the code field and puts the focus back into it. It purges
    // nothing and keeps the instance lock held.
    EXPECT_FALSE(Form().close());
    EXPECT_TRUE(Form().isVisible());
    EXPECT_EQ(Form().codeField->text(), "");
    EXPECT_EQ(Form().focusWidget(), Form().codeField);
    EXPECT_EQ(boxes.Shown().back().text, "是否退出此程序?");
    EXPECT_EQ(boxes.Shown().back().caption, "退出");
    EXPECT_EQ(Headers().size(), 2u);
    EXPECT_FALSE(InstanceLock::TryAcquire(lockDir / "LXPosFF.lock").has_value());
}

// The cut-off is now minus 30 days, which equals A's time. A is at or before it and goes with its
// 2 lines; B, one minute later, stays, leaving 2 of the 4 lines.
TEST_F(ShutDownTest, YesPurgesTicketsAtOrBeforeTheCutOffWithTheirLines) {
    boxes.QueueAnswer(BoxAnswer::Yes);
    EXPECT_TRUE(Form().close());
    EXPECT_EQ(Headers(), std::vector<std::string>{"B"});
    EXPECT_EQ(Count("tick"), 2);
    // A copy of what was kept lies beside the sales file, ready to be restored.
    data::Connection copy;
    // The copy is opened as its own database, relative to the station folder.
    copy.Open("Data Source=LXdata.bak", folder.Dir());
    data::Query q(copy);
    q.SetSql("select * from maintick");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("发票编号").AsText(), "B");
    // No .partial file is left behind, and the instance lock is free again after the close.
    EXPECT_FALSE(std::filesystem::exists(folder.File("LXdata.bak.partial")));
    EXPECT_TRUE(InstanceLock::TryAcquire(lockDir / "LXPosFF.lock").has_value());
}

TEST_F(ShutDownTest, DaysThatAreNotAWholeNumberPurgeNothingAndStillClose) {
    // The same form is closed once per value, each with its own Yes queued. Nothing is purged, so
    // the counts stay at 2 headers and 4 lines.
    for (const char* days : {"", "abc", "3.5"}) {
        SetSetting("Day", "days", days);
        boxes.QueueAnswer(BoxAnswer::Yes);
        EXPECT_TRUE(Form().close()) << days;
        EXPECT_EQ(Headers().size(), 2u) << days;
        EXPECT_EQ(Count("tick"), 4) << days;
    }
}

// With zero days the cut-off is now, so both tickets and all four lines go.
TEST_F(ShutDownTest, DaysZeroPurgesEverythingUpToNow) {
    SetSetting("Day", "days", "0");
    boxes.QueueAnswer(BoxAnswer::Yes);
    EXPECT_TRUE(Form().close());
    EXPECT_TRUE(Headers().empty());
    EXPECT_EQ(Count("tick"), 0);
}

// What the shut-down could not do, and why: the box begins with what did not
// happen and what that means for the shop, then names the file and what to do.
class ShutDownFaults;

// One shut-down failure case: how to arrange it, and what the error box must say.
struct ShutDownFault {
    const char* name;
    void (*arrange)(ShutDownFaults&);
    const char* firstLine;  // {dir} stands for the station folder
    const char* says;       // in what follows
    int error;              // the system's words are the detail; 0: the engine's
    const char* engineWords;
    std::size_t headersLeft;
};

// gtest prints a failing parameter through this, by its case name.
void PrintTo(const ShutDownFault& c, std::ostream* out) {
    *out << c.name;
}

// The using-declarations make these protected base members public, so the arrange functions, which
// are free lambdas, can reach them.
class ShutDownFaults : public ShutDownTest, public ::testing::WithParamInterface<ShutDownFault> {
public:
    using ShutDownTest::folder;
    using ShutDownTest::Form;
    using ShutDownTest::TheStation;

    // Replaces every "{dir}" with the station folder; for example, "{dir}/LXdata.bak" becomes the
    // folder path followed by /LXdata.bak.
    std::string InFolder(std::string text) const {
        for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;)
            text.replace(at, 5, folder.Dir().string());
        return text;
    }
};

TEST_P(ShutDownFaults, OneBoxSaysWhatWasNotDoneWhichFileAndWhatToDo) {
    const ShutDownFault& c = GetParam();
    c.arrange(*this);
    boxes.QueueAnswer(BoxAnswer::Yes);
    // The close still succeeds despite the failure. headersLeft shows whether the purge happened.
    EXPECT_TRUE(Form().close());
    EXPECT_EQ(Headers().size(), c.headersLeft);
    ASSERT_EQ(boxes.Shown().size(), 2u);  // the question, then the one error
    const Box& box = boxes.Shown()[1];
    EXPECT_EQ(box.caption, "错误");
    EXPECT_EQ(box.icon, BoxIcon::Error);
    const test::MessageParts text = test::SplitMessage(box.text);
    // Only the first line of main must match exactly. says may appear anywhere in main.
    EXPECT_EQ(text.main.substr(0, text.main.find('\n')), InFolder(c.firstLine));
    EXPECT_NE(text.main.find(InFolder(c.says)), std::string::npos) << text.main;
    // When error is non-zero the detail is the system's text for that errno; otherwise it is the
    // engine's words.
    EXPECT_EQ(text.detail, c.error != 0 ? std::strerror(c.error) : c.engineWords);
    EXPECT_FALSE(fs::exists(folder.File("LXdata.bak.partial"))) << "a half-written copy is left";
}

// Read-only sales file: the purge fails, both headers stay, and the detail is the engine's. Folder
// named LXdata.bak: the purge succeeds, leaving one header, but renaming the .partial copy fails
// with EISDIR.
const ShutDownFault kShutDownFaults[] = {
    {"SalesFileReadOnly",
     [](ShutDownFaults& t) {
         test::RefuseWrites(t.TheStation().Databases().sales.Handle(), test::Refusal::ReadOnly);
     },
     "过期的销售数据这次没有删除，所有单据保持原样，下次退出时再删除。",
     "\n销售数据文件 {dir}/LXdata.mdb 是只读的，写不进去。", 0,
     "attempt to write a readonly database", 2},
    {"CopyIsAFolder", [](ShutDownFaults& t) { fs::create_directory(t.folder.File("LXdata.bak")); },
     "没有保存销售数据副本 {dir}/LXdata.bak，原有的副本没有改变。",
     "\n无法把 {dir}/LXdata.bak.partial 改名为 LXdata.bak。这是一个文件夹", EISDIR, "", 1},
};

// Each instance is named after its case, for example
// Faults/ShutDownFaults.OneBoxSaysWhatWasNotDoneWhichFileAndWhatToDo/CopyIsAFolder.
INSTANTIATE_TEST_SUITE_P(Faults, ShutDownFaults, ::testing::ValuesIn(kShutDownFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pos
