// The lock screen, driven by key presses; unlock logins typed into a real
// login window over a real station folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "access/ui/lock_screen_fixture.h"
#include "access/ui/login_window.h"
#include "platform/ui/qt_message_boxes.h"
#include "platform/ui/station_application.h"
#include "support/ui/modal_script.h"
#include "support/ui/station_window_fixture.h"
#include "support/ui/window_events.h"

namespace pos {
namespace {

using test::ClickIntoWindow;
using test::LockScreenTest;
using test::LogIn;
using test::ModalScript;
using test::PressIntoWindow;
using test::TypeIntoWindow;

ModalScript::Action PressEnter() {
    return [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); };
}

// Return on whatever widget the script hands over. On the lock screen this is the key that opens
// the login window.
TEST_F(LockScreenTest, EveryWayOutButALoginIsRefused) {
    auto lock = MakeLock();
    ModalScript guard;  // fails, rather than hangs, should a login window open
    lock->show();
    // Showing the lock, even without exec(), is enough for it to grab the keyboard and push a
    // blank override cursor.
    ASSERT_EQ(QWidget::keyboardGrabber(), lock.get());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);

    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Plain keys, window-closing and task-switching chords, a keypad digit and Ctrl+Alt+Delete.
    // None of them is Return or keypad Enter, the keys the other tests use to reach the login
    // window.
    const Key keys[] = {{Qt::Key_Escape, Qt::NoModifier},
                        {Qt::Key_Space, Qt::NoModifier},
                        {Qt::Key_A, Qt::NoModifier},
                        {Qt::Key_F4, Qt::AltModifier},
                        {Qt::Key_W, Qt::ControlModifier},
                        {Qt::Key_Q, Qt::ControlModifier},
                        {Qt::Key_Tab, Qt::AltModifier},
                        {Qt::Key_Backspace, Qt::NoModifier},
                        {Qt::Key_1, Qt::KeypadModifier},
                        {Qt::Key_M, Qt::ControlModifier},
                        {Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier}};
    for (const Key& k : keys) {
        QTest::keyClick(lock.get(), k.key, k.modifiers);
        // k.key streams as its enum value, so a failure names the key that got through.
        EXPECT_TRUE(lock->isVisible()) << "key " << k.key;
    }
    // Each of the three buttons is clicked on the picture label and double-clicked on the lock
    // itself.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(lock->pictureLabel, button);
        QTest::mouseDClick(lock.get(), button);
    }
    // close() returns false when the close event is ignored. The direct reject(), accept() and
    // done(kResultYes) calls that follow are then expected to leave the lock shown with no yes
    // result.
    EXPECT_FALSE(lock->close());
    lock->reject();
    lock->accept();
    lock->done(LockScreen::kResultYes);

    EXPECT_TRUE(lock->isVisible());
    EXPECT_FALSE(lock->Unlocked());
    EXPECT_NE(lock->result(), LockScreen::kResultYes);
    // Nothing the test did may raise a box, and the guard may have seen no modal window at all.
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(guard.Seen().empty());
    EXPECT_EQ(QWidget::keyboardGrabber(), lock.get());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
}

// Who has the keyboard and the pointer: by the lock's account, and by Qt's.
struct Holders {
    // A QPointer, so it reads null once the lent window is deleted. keyboard and pointer are raw
    // grabbers, compared only by address.
    QPointer<QWidget> lent;
    QWidget* keyboard;
    QWidget* pointer;
    QString lentTo;  // the window's name, kept after the window is gone
};

// Snapshots the lock's own record of who holds input next to Qt's two grabbers. The name is read
// now because the holder may be gone by the time the snapshot is checked.
Holders HoldersOf(LockScreen& lock) {
    QWidget* lent = lock.InputHolder();
    return {lent, QWidget::keyboardGrabber(), QWidget::mouseGrabber(),
            lent != nullptr ? lent->objectName() : QString()};
}

// Locked, the station takes every key and click, from its own windows as from
// any other; it lends them to its login window, whose fields and buttons then
// work as usual, and takes them back when that closes.
TEST_F(LockScreenTest, HoldsKeyboardAndPointerAndLendsThemOnlyToItsLoginWindow) {
    // A field and a button on the cashier window that locked input must never reach. The button is
    // moved down so a click on it cannot land on the field.
    auto* field = new QLineEdit(&cashier);
    auto* button = new QPushButton("按钮", &cashier);
    button->move(0, 60);
    field->show();
    button->show();
    field->setFocus();
    // Counts button presses; any click that leaks through the lock makes the final check of zero
    // fail.
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    auto lock = MakeLock();
    std::vector<Holders> locked, lent;
    // Types, presses Return and clicks into the cashier window. It is tried once while locked and
    // once while input is lent to the login window; the field must stay empty and clicks at zero.
    auto tryTheCashierWindow = [&] {
        TypeIntoWindow(&cashier, "123");
        PressIntoWindow(&cashier, Qt::Key_Return);
        ClickIntoWindow(button);
    };

    // Lock, then login left by exit, then lock again, then login with one wrong and one right
    // password. The script steps run as each modal window opens.
    ModalScript script;
    script
        .Then("LockScreen",
              [&](QWidget* w) {
                  locked.push_back(HoldersOf(*lock));
                  tryTheCashierWindow();
                  // Typing and clicking on the lock come before the Return. The Seen list shows
                  // only one login window opening during this step.
                  TypeIntoWindow(w, "a ");
                  ClickIntoWindow(lock->pictureLabel);
                  PressIntoWindow(w, Qt::Key_Return);
              })
        .Then("LoginWindow",
              [&](QWidget* w) {
                  lent.push_back(HoldersOf(*lock));
                  tryTheCashierWindow();
                  // Leaving by the exit button puts the lock back on top, which is why the next
                  // step is the lock screen again.
                  ClickIntoWindow(static_cast<LoginWindow*>(w)->exitButton);  // 退出(&X)
              })
        .Then("LockScreen",
              [&](QWidget* w) {
                  locked.push_back(HoldersOf(*lock));
                  PressIntoWindow(w, Qt::Key_Return);
              })
        .Then("LoginWindow", [&](QWidget* w) {
            lent.push_back(HoldersOf(*lock));
            TypeIntoWindow(w, "0000");
            PressIntoWindow(w, Qt::Key_Return);  // wrong: the password is selected again
            // The scripted box returns at once, so this snapshot is taken with the login window
            // still holding input after a failed attempt.
            lent.push_back(HoldersOf(*lock));
            TypeIntoWindow(w, "1111");
            PressIntoWindow(w, Qt::Key_Return);
        });

    // exec() returns kResultYes only once a login has succeeded. Before that, the script drives
    // every step from inside the nested event loops.
    EXPECT_EQ(lock->exec(), LockScreen::kResultYes);
    EXPECT_EQ(script.Seen(),
              (std::vector<std::string>{"LockScreen", "LoginWindow", "LockScreen", "LoginWindow"}));
    // Two lock snapshots, from the first and third steps. Three lent snapshots: one from the first
    // login, two from the last.
    ASSERT_EQ(locked.size(), 2u);
    for (const Holders& h : locked) {
        EXPECT_EQ(h.lent, lock.get());
        EXPECT_EQ(h.keyboard, lock.get());
        EXPECT_EQ(h.pointer, lock.get());
    }
    ASSERT_EQ(lent.size(), 3u);
    for (const Holders& h : lent) {
        EXPECT_EQ(h.lentTo, "LoginWindow");
        // No widget of the lock's takes the login window's keys or clicks.
        EXPECT_NE(h.keyboard, lock.get());
        EXPECT_NE(h.pointer, lock.get());
    }
    // Only the "0000" attempt raises a box; leaving by the exit button raises none.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "密码错误");
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(clicks, 0);
    // After unlocking, nothing is lent and neither grab is kept.
    EXPECT_EQ(lock->InputHolder(), nullptr);
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// Once a box is up, hands it to act; fails the test if none comes.
void WhenABoxShows(std::function<void(QMessageBox*)> act, int pollsLeft = 200) {
    // Retries every 5 ms, up to 200 more times, until a QMessageBox is the active modal widget.
    // The lambda is mutable so act can be moved into the next retry.
    QTimer::singleShot(5, [act = std::move(act), pollsLeft]() mutable {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            act(box);
        } else if (pollsLeft > 0) {
            WhenABoxShows(std::move(act), pollsLeft - 1);
        } else {
            ADD_FAILURE() << "no message box came";
        }
    });
}

// The unlock login's message boxes need the keys as much as the login window:
// a box borrows them from the login and gives them back when answered.
TEST_F(LockScreenTest, TheLoginWindowsBoxesBorrowKeyboardAndPointerFromIt) {
    // Real Qt message boxes, so an actual modal QMessageBox opens and the lock has to lend input
    // to it. The fixture's folder and cashier window are still used.
    QtMessageBoxes realBoxes;
    LockScreen lock(folder.Sales(), realBoxes, folder.Dir(), &cashier);
    QString boxText;
    bool boxBorrowedThem = false;
    Holders whileBoxOpen{}, afterBox{};
    ModalScript script;
    script.Then("LockScreen", [](QWidget* w) { PressIntoWindow(w, Qt::Key_Return); })
        .Then("LoginWindow", [&](QWidget* w) {
            TypeIntoWindow(w, "0000");
            // Armed before the Return that opens the box, because that Return does not come back
            // until the box is answered inside its own event loop.
            WhenABoxShows([&](QMessageBox* shown) {
                boxText = shown->text();
                whileBoxOpen = HoldersOf(lock);
                // The lock's holder must be the box itself, not the login window beneath it.
                boxBorrowedThem = whileBoxOpen.lent == shown;
                PressIntoWindow(shown, Qt::Key_Return);  // 确定, the box's own button
            });
            PressIntoWindow(w, Qt::Key_Return);
            // Taken after the box is answered. Input must be back with the login window by then.
            afterBox = HoldersOf(lock);
            TypeIntoWindow(w, "1111");
            PressIntoWindow(w, Qt::Key_Return);
        });

    EXPECT_EQ(lock.exec(), LockScreen::kResultYes);
    EXPECT_EQ(boxText, "密码错误");
    EXPECT_TRUE(boxBorrowedThem) << "lent to " << whileBoxOpen.lentTo.toStdString();
    EXPECT_NE(whileBoxOpen.keyboard, &lock);
    EXPECT_NE(whileBoxOpen.pointer, &lock);
    EXPECT_EQ(afterBox.lentTo, "LoginWindow");
    EXPECT_EQ(lock.InputHolder(), nullptr);
}

// One unlock route: role and password typed, the key that opens the login window, and whether a
// foreign cursor is already pushed. name becomes the test-name suffix.
struct UnlockCase {
    const char* name;
    QString role;
    QString password;
    Qt::Key enter;
    Qt::KeyboardModifiers modifiers;
    bool someoneElsesCursor;  // an override cursor set before locking
};

class Unlocking : public LockScreenTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(Unlocking, AnySuccessfulLoginUnlocksAndGivesBackPointerAndKeys) {
    const UnlockCase& c = GetParam();
    if (c.someoneElsesCursor)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    {
        auto lock = MakeLock();
        QWidget* grabbedWhileLocked = nullptr;
        // These start at values the later checks reject. If a script step never runs, its checks
        // fail instead of passing by default.
        Qt::CursorShape pointerWhileLocked = Qt::ArrowCursor;
        QWidget* grabbedDuringLogin = lock.get();
        ModalScript script;
        script
            .Then("LockScreen",
                  [&](QWidget* w) {
                      grabbedWhileLocked = QWidget::keyboardGrabber();
                      // Dereferences the override cursor, relying on the lock having pushed one
                      // before it is shown.
                      pointerWhileLocked = QGuiApplication::overrideCursor()->shape();
                      // Return in two cases; keypad Enter with KeypadModifier in the third.
                      QTest::keyClick(w, c.enter, c.modifiers);
                  })
            .Then("LoginWindow", [&](QWidget* w) {
                // The login window and its boxes need the keys.
                grabbedDuringLogin = QWidget::keyboardGrabber();
                // LogIn builds an action, applied here to the login window.
                LogIn(c.role, c.password)(w);
            });

        EXPECT_EQ(lock->exec(), LockScreen::kResultYes);
        EXPECT_EQ(grabbedWhileLocked, lock.get());
        EXPECT_EQ(pointerWhileLocked, Qt::BlankCursor);
        EXPECT_NE(grabbedDuringLogin, lock.get());
        EXPECT_TRUE(lock->Unlocked());
        EXPECT_FALSE(lock->ProgramMustEnd());
        // Unlocking stops the picture timer.
        EXPECT_FALSE(lock->pictureTimer->isActive());
        // Only the login window was opened: an administrator gets no console here.
        EXPECT_EQ(script.Seen(), (std::vector<std::string>{"LockScreen", "LoginWindow"}));
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
        // With a wait cursor pushed before locking, the lock pops only its own blank cursor. The
        // wait cursor stays on top.
        if (c.someoneElsesCursor) {
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        } else {
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        }
    }
    // Pops the test's own cursor so no override is left for the next test.
    if (c.someoneElsesCursor)
        QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Cashier and administrator with Return, and the cashier again with keypad Enter over a wait
// cursor. The last lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Roles, Unlocking,
                         ::testing::Values(UnlockCase{"Cashier", "收银员", "1111", Qt::Key_Return,
                                                      Qt::NoModifier, false},
                                           UnlockCase{"Administrator", "系统管理员", "8888",
                                                      Qt::Key_Return, Qt::NoModifier, false},
                                           UnlockCase{"KeypadEnterWithAnOverrideCursor", "收银员",
                                                      "1111", Qt::Key_Enter, Qt::KeypadModifier,
                                                      true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A wrong password and then exit must hand the keyboard and blank cursor back to the lock. A
// second, correct login then unlocks with exactly one box shown.
TEST_F(LockScreenTest, LeavingTheLoginWindowKeepsTheStationLocked) {
    auto lock = MakeLock();
    QWidget* grabbedAfterwards = nullptr;
    bool pointerHiddenAfterwards = false;
    ModalScript script;
    script.Then("LockScreen", PressEnter())
        .Then("LoginWindow",
              [](QWidget* w) {
                  auto* login = static_cast<LoginWindow*>(w);
                  test::TypeAndEnter(login->passwordField, "0000");
                  login->exitButton->click();  // 退出(&X)
              })
        .Then("LockScreen",
              [&](QWidget* w) {
                  grabbedAfterwards = QWidget::keyboardGrabber();
                  pointerHiddenAfterwards =
                      QGuiApplication::overrideCursor() != nullptr &&
                      QGuiApplication::overrideCursor()->shape() == Qt::BlankCursor;
                  QTest::keyClick(w, Qt::Key_Return);
              })
        .Then("LoginWindow", LogIn("收银员", "1111"));

    EXPECT_EQ(lock->exec(), LockScreen::kResultYes);
    EXPECT_EQ(grabbedAfterwards, lock.get());
    EXPECT_TRUE(pointerHiddenAfterwards);
    EXPECT_FALSE(lock->ProgramMustEnd());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "密码错误");
}

// A password table that cannot be read is an error box, never a way in: the
// station stays locked, with the keys, until a login succeeds.
TEST_F(LockScreenTest, APasswordTableThatCannotBeReadKeepsTheStationLocked) {
    // The failure reaches the standard error box, here the scripted one.
    auto* app = static_cast<StationApplication*>(qApp);
    // The application's error path is pointed at the scripted boxes. Restore's destructor resets
    // it to null even when an ASSERT leaves the test early.
    app->SetMessageBoxes(&boxes);
    struct Restore {
        StationApplication* app;
        ~Restore() { app->SetMessageBoxes(nullptr); }
    } restore{app};
    auto lock = MakeLock();
    // Runs raw SQL on the sales connection, then tells the connection its schema changed. An
    // ASSERT here returns only from the lambda.
    auto rename = [this](const char* sql) {
        ASSERT_EQ(sqlite3_exec(folder.Sales().Handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK);
        folder.Sales().SchemaChanged();
    };
    bool loginStayedOpen = false;
    QWidget* grabbedAfterwards = nullptr;
    ModalScript script;
    script.Then("LockScreen", PressEnter())
        .Then("LoginWindow",
              [&](QWidget* w) {
                  auto* login = static_cast<LoginWindow*>(w);
                  // With the table renamed, the password lookup fails with SQLite's "no such
                  // table" error. It is renamed back afterwards so the second login can read it.
                  rename("alter table Login rename to LoginAway");
                  test::TypeAndEnter(login->passwordField, "1111");
                  // The failed lookup must leave the login window open, not unlock.
                  loginStayedOpen = login->isVisible();
                  rename("alter table LoginAway rename to Login");
                  login->exitButton->click();  // 退出(&X)
              })
        .Then("LockScreen",
              [&](QWidget* w) {
                  grabbedAfterwards = QWidget::keyboardGrabber();
                  QTest::keyClick(w, Qt::Key_Return);
              })
        .Then("LoginWindow", LogIn("收银员", "1111"));

    EXPECT_EQ(lock->exec(), LockScreen::kResultYes);
    EXPECT_TRUE(loginStayedOpen);
    EXPECT_EQ(grabbedAfterwards, lock.get()) << "the keys were left free while locked";
    EXPECT_FALSE(lock->ProgramMustEnd());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // The box raised is the error box, captioned as such and carrying the database's message text.
    EXPECT_EQ(boxes.Shown()[0].caption, "错误");
    EXPECT_NE(boxes.Shown()[0].text.find("no such table"), std::string::npos)
        << boxes.Shown()[0].text;
}

// Four wrong passwords and then an unknown role make five failures. exec() ends without
// kResultYes, ProgramMustEnd is set, and the grab and cursor are released. Boxes four and five
// show the two different failure texts.
TEST_F(LockScreenTest, TheFifthFailedUnlockEndsTheProgramWithPointerAndKeysBack) {
    auto lock = MakeLock();
    ModalScript script;
    script.Then("LockScreen", PressEnter()).Then("LoginWindow", [](QWidget* w) {
        auto* login = static_cast<LoginWindow*>(w);
        for (const char* typed : {"1", "2", "3", "4"})
            test::TypeAndEnter(login->passwordField, typed);
        // The fifth failure is an unknown role: any mix counts.
        login->roleBox->lineEdit()->selectAll();
        test::TypeText(login->roleBox->lineEdit(), "店长");
        test::TypeAndEnter(login->passwordField, "1111");
    });

    EXPECT_NE(lock->exec(), LockScreen::kResultYes);
    EXPECT_TRUE(lock->ProgramMustEnd());
    EXPECT_FALSE(lock->isVisible());
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_EQ(boxes.Shown().size(), 5u);
    EXPECT_EQ(boxes.Shown()[3].text, "密码错误");
    EXPECT_EQ(boxes.Shown()[4].text, "没有此用户名!");
}
// Over the real cashier window with a ticket on it.
class LockOverTheCashierWindow : public test::StationWindowTest {
protected:
    // Passes demo=true to the station window fixture.
    LockOverTheCashierWindow() : StationWindowTest(/*demo=*/true) {}
};

// A ticket with one scanned line is on the cashier window when the lock opens over it. An
// administrator unlock must open nothing else and leave the line and total as they were.
TEST_F(LockOverTheCashierWindow, AnAdministratorUnlockReturnsToTheSameTicket) {
    SetSetting("PrinterSetup", "printstyle", "结算打印");
    ASSERT_TRUE(CashierLogsIn());
    Form().show();
    test::TypeAndEnter(Form().codeField, "6901234000016");
    ASSERT_EQ(Form().lineList->topLevelItemCount(), 1);
    // Column 2 of the line and the total display are recorded for comparison after unlocking.
    const QString line = Form().lineList->topLevelItem(0)->text(2);
    const QString total = Form().totalDisplay->text();

    LockScreen lock(folder.Sales(), boxes, folder.Dir(), &Form());
    // Bitmap() stays null until the lock is shown. Once shown, its size matches the parent form.
    EXPECT_TRUE(lock.Bitmap().isNull());  // nothing drawn before it shows
    ModalScript script;
    script
        .Then("LockScreen",
              [&](QWidget* w) {
                  EXPECT_EQ(lock.Bitmap().size(), Form().size());
                  QTest::keyClick(w, Qt::Key_Return);
              })
        .Then("LoginWindow", LogIn("系统管理员", "8888"));
    EXPECT_EQ(lock.exec(), LockScreen::kResultYes);

    EXPECT_EQ(script.Seen(), (std::vector<std::string>{"LockScreen", "LoginWindow"}));
    EXPECT_TRUE(Form().isVisible());
    ASSERT_EQ(Form().lineList->topLevelItemCount(), 1);
    EXPECT_EQ(Form().lineList->topLevelItem(0)->text(2), line);
    EXPECT_EQ(Form().totalDisplay->text(), total);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
}  // namespace pos
