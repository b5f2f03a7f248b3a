// Changing the two passwords from the console's buttons: the dialog typed into,
// the login table checked and written, the next login judged by the new value.
#include "access/ui/password_change_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "access/login_check.h"
#include "backoffice/ui/console_window.h"
#include "backoffice/ui/settings_page.h"
#include "common/password_scramble.h"
#include "data/query.h"
#include "data/station_settings.h"
#include "support/scripted_message_boxes.h"
#include "support/station_folder_fixture.h"
#include "support/ui/modal_script.h"

namespace pos {
namespace {

using test::Child;
using test::ModalScript;
using test::TypeText;

// Types the three fields and presses Enter, which is "确定(&Y)".
ModalScript::Action Type(const QString& old, const QString& fresh, const QString& again) {
    // Captures copies of the three strings, since the action runs later, inside the dialog's
    // exec().
    return [=](QWidget* w) {
        TypeText(Child<QLineEdit>(w, "oldPasswordField"), old);
        TypeText(Child<QLineEdit>(w, "newPasswordField"), fresh);
        TypeText(Child<QLineEdit>(w, "confirmPasswordField"), again);
        // Return in the last field fires the default button, which the caption test shows is
        // okButton.
        QTest::keyClick(Child<QLineEdit>(w, "confirmPasswordField"), Qt::Key_Return);
    };
}

class PasswordChangeTest : public ::testing::Test {
protected:
    // Settings are read from the station folder's settings file. The console is built over the
    // folder's databases with the scripted boxes, so every box is recorded instead of shown.
    PasswordChangeTest() {
        settings = LoadStationSettings(IniFile(FindSettingsFile(folder.Dir())));
        console =
            std::make_unique<ConsoleWindow>(folder.Databases(), settings, folder.Dir(), boxes);
    }

    // PW of every row of the login table, in table order.
    std::vector<std::string> StoredPasswords() {
        // Reads PW as stored, which tests compare against PasswordScramble of the typed value.
        data::Query q(folder.Sales());
        q.SetSql("select * from login");
        q.Open();
        std::vector<std::string> pw;
        for (q.First(); !q.Eof(); q.Next())
            pw.push_back(q.FieldByName("PW").AsText());
        return pw;
    }
    // Deletes from the end until no more than rows remain. For example, rows=1 on a two-row table
    // deletes the second row once; rows=0 empties the table.
    void KeepOnlyFirstLoginRows(int rows) {
        data::Query q(folder.Sales());
        q.SetSql("select * from login");
        q.Open();
        while (q.RecordCount() > rows) {
            q.Last();
            q.Delete();
        }
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown())
            texts.push_back(box.text);
        return texts;
    }
    // Judges a login straight through CheckLogin on the sales database, with no window involved.
    LoginOutcome Login(std::string_view role, std::string_view password) {
        return CheckLogin(folder.Sales(), role, password);
    }

    test::StationFolder folder;
    test::ScriptedMessageBoxes boxes;
    StationSettings settings;
    std::unique_ptr<ConsoleWindow> console;
};

// Checks captions, field labels, button texts, the default button, and that all three fields hide
// what is typed.
TEST_F(PasswordChangeTest, TheDialogHasItsCaptionFieldsAndButtons) {
    PasswordChangeWindow dialog(boxes);
    EXPECT_EQ(dialog.windowTitle(), "更改密码");
    EXPECT_EQ(dialog.oldPasswordLabel->text(), "旧密码:");
    EXPECT_EQ(dialog.newPasswordLabel->text(), "新密码:");
    EXPECT_EQ(dialog.confirmPasswordLabel->text(), "确认密码:");
    EXPECT_EQ(dialog.okButton->text(), "确定(&Y)");
    EXPECT_EQ(dialog.cancelButton->text(), "取消(&C)");
    EXPECT_TRUE(dialog.okButton->isDefault());
    for (QLineEdit* e :
         {dialog.oldPasswordField, dialog.newPasswordField, dialog.confirmPasswordField})
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
}

TEST_F(PasswordChangeTest, TheCashiersPasswordChangesInTheFirstRowOnly) {
    // Read before the change so the second row can be shown untouched. at(1) throws if the table
    // has fewer than two rows.
    std::string administrator = StoredPasswords().at(1);
    ModalScript script;
    script.Then("PasswordChangeWindow", Type("1111", "2468", "2468"));
    console->settingsPage->cashierPasswordButton->click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"密码修改成功！"});
    EXPECT_EQ(boxes.Shown().back().caption, "成功");
    EXPECT_EQ(boxes.Shown().back().icon, BoxIcon::Information);
    EXPECT_EQ(StoredPasswords(),
              (std::vector<std::string>{PasswordScramble("2468"), administrator}));
    EXPECT_EQ(Login(kCashierRole, "2468"), LoginOutcome::Accepted);
    EXPECT_EQ(Login(kCashierRole, "1111"), LoginOutcome::WrongPassword);
    EXPECT_EQ(Login(kAdministratorRole, "8888"), LoginOutcome::Accepted);
}

TEST_F(PasswordChangeTest, TheAdministratorsPasswordChangesInTheSecondRowOnly) {
    std::string cashier = StoredPasswords().at(0);
    ModalScript script;
    script.Then("PasswordChangeWindow", Type("8888", "管理员01", "管理员01"));
    console->settingsPage->adminPasswordButton->click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"密码修改成功！"});
    EXPECT_EQ(StoredPasswords(), (std::vector<std::string>{cashier, PasswordScramble("管理员01")}));
    EXPECT_EQ(Login(kAdministratorRole, "管理员01"), LoginOutcome::Accepted);
    EXPECT_EQ(Login(kAdministratorRole, "8888"), LoginOutcome::WrongPassword);
    EXPECT_EQ(Login(kCashierRole, "1111"), LoginOutcome::Accepted);
}

// An empty new password typed twice is stored, and an empty password then logs the cashier in.
TEST_F(PasswordChangeTest, AnEmptyNewPasswordIsAcceptedWhenConfirmedEmpty) {
    ModalScript script;
    script.Then("PasswordChangeWindow", Type("1111", "", ""));
    console->settingsPage->cashierPasswordButton->click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"密码修改成功！"});
    EXPECT_EQ(Login(kCashierRole, ""), LoginOutcome::Accepted);
}

// One refused change: which button, how many login rows are kept, the old password typed, and the
// expected box text.
struct RefusedCase {
    const char* name;
    bool administrator;  // the administrator's password button, else the cashier's
    int loginRows;       // rows left in the login table
    const char* old;
    const char* message;
};

// Gives gtest the case name when it prints a parameter.
void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}

class PasswordRefusedTest : public PasswordChangeTest,
                            public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(PasswordRefusedTest, NothingIsWrittenAndTheReasonIsShown) {
    const RefusedCase& c = GetParam();
    // Rows are trimmed before the before-snapshot, so the comparison covers only what the dialog
    // might write.
    KeepOnlyFirstLoginRows(c.loginRows);
    std::vector<std::string> before = StoredPasswords();
    ModalScript script;
    script.Then("PasswordChangeWindow", Type(c.old, "9999", "9999"));
    (c.administrator ? console->settingsPage->adminPasswordButton
                     : console->settingsPage->cashierPasswordButton)
        ->click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(boxes.Shown().back().caption, "错误");
    EXPECT_EQ(boxes.Shown().back().icon, BoxIcon::Error);
    EXPECT_EQ(StoredPasswords(), before);
}

// The old password must match the role being changed. A role whose row is missing is refused with
// its own message, whether one row or none remains.
INSTANTIATE_TEST_SUITE_P(
    , PasswordRefusedTest,
    ::testing::Values(
        RefusedCase{"WrongOldCashier", false, 2, "1112", "密码错误"},
        // The old password must be that of the role being changed.
        RefusedCase{"CashiersPasswordForTheAdministrator", true, 2, "1111", "密码错误"},
        RefusedCase{"AdministratorWithoutSecondRow", true, 1, "8888", "找不到密码文件!"},
        RefusedCase{"CashierWithoutAnyRow", false, 0, "1111", "找不到密码文件!"}),
    [](const auto& info) { return std::string(info.param.name); });

// The cashier's change needs only the first row, so a single-row table still takes it.
TEST_F(PasswordChangeTest, WithASingleRowTheCashiersChangeStillWorks) {
    KeepOnlyFirstLoginRows(1);
    ModalScript script;
    script.Then("PasswordChangeWindow", Type("1111", "5555", "5555"));
    console->settingsPage->cashierPasswordButton->click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"密码修改成功！"});
    EXPECT_EQ(StoredPasswords(), std::vector<std::string>{PasswordScramble("5555")});
}

// A mismatch raises a box while the dialog stays open with all three fields as typed. Correcting
// the last field then lets the change through.
TEST_F(PasswordChangeTest, AMismatchIsToldInsideTheDialogWhichStaysAsTyped) {
    std::vector<std::string> before = StoredPasswords();
    ModalScript script;
    script.Then("PasswordChangeWindow", [this](QWidget* w) {
        Type("1111", "2468", "2469")(w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"新密码和确认新密码不一致！"});
        EXPECT_EQ(boxes.Shown().back().caption, "错误");
        EXPECT_EQ(boxes.Shown().back().buttons, BoxButtons::Ok);
        EXPECT_EQ(boxes.Shown().back().icon, BoxIcon::None);
        EXPECT_EQ(Child<QLineEdit>(w, "oldPasswordField")->text(), "1111");
        EXPECT_EQ(Child<QLineEdit>(w, "newPasswordField")->text(), "2468");
        EXPECT_EQ(Child<QLineEdit>(w, "confirmPasswordField")->text(), "2469");
        // Corrected, it goes through.
        QLineEdit* again = Child<QLineEdit>(w, "confirmPasswordField");
        // Backspace drops the trailing "9" of "2469", and typing "8" makes it "2468", matching the
        // new password.
        QTest::keyClick(again, Qt::Key_Backspace);
        TypeText(again, "8");
        QTest::keyClick(again, Qt::Key_Return);
    });
    console->settingsPage->cashierPasswordButton->click();
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{"新密码和确认新密码不一致！", "密码修改成功！"}));
    EXPECT_EQ(StoredPasswords().at(0), PasswordScramble("2468"));
    EXPECT_EQ(StoredPasswords().at(1), before.at(1));
}

// A named way of leaving the dialog; take is applied to the dialog widget.
struct CancelRoute {
    const char* name;
    std::function<void(QWidget*)> take;
};

void PrintTo(const CancelRoute& c, std::ostream* out) {
    *out << c.name;
}

class PasswordCancelTest : public PasswordChangeTest,
                           public ::testing::WithParamInterface<CancelRoute> {};

// Each route leaves the dialog after all three fields are filled correctly. No box may appear,
// nothing is written, and no PasswordChangeWindow child is left under the console.
TEST_P(PasswordCancelTest, ChangesNothingAndShowsNothing) {
    std::vector<std::string> before = StoredPasswords();
    ModalScript script;
    script.Then("PasswordChangeWindow", [this](QWidget* w) {
        TypeText(Child<QLineEdit>(w, "oldPasswordField"), "1111");
        TypeText(Child<QLineEdit>(w, "newPasswordField"), "2468");
        TypeText(Child<QLineEdit>(w, "confirmPasswordField"), "2468");
        GetParam().take(w);
    });
    console->settingsPage->cashierPasswordButton->click();
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(StoredPasswords(), before);
    EXPECT_TRUE(console->findChildren<PasswordChangeWindow*>().empty());  // released after use
}

// The cancel button, Escape, and closing the window directly.
INSTANTIATE_TEST_SUITE_P(
    , PasswordCancelTest,
    ::testing::Values(CancelRoute{"CancelButton",
                                  [](QWidget* w) {
                                      Child<QPushButton>(w, "cancelButton")->click();
                                  }},
                      CancelRoute{"Esc", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
                      CancelRoute{"CloseBox", [](QWidget* w) { w->close(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pos
