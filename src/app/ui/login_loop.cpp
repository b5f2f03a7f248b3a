/*
 * Alternates between the login window and the administrator console until a cashier logs in or the
 * program is to end.
 */
#include "app/ui/login_loop.h"

#include "access/login_check.h"
#include "access/ui/login_window.h"
#include "backoffice/ui/console_window.h"

namespace pos {

LoginLoopEnd LoginLoop(LoginWindow& login, ConsoleWindow& console,
                       const std::function<void()>& fillConsole,
                       const std::function<void()>& bringCashierWindowForward) {
    for (;;) {
        if (login.exec() != LoginWindow::kResultYes) {
            login.hide();
            return LoginLoopEnd::EndProgram;
        }
        if (login.Role().toStdString() != kAdministratorRole)
            return LoginLoopEnd::Cashier;
        fillConsole();
        if (console.exec() != ConsoleWindow::kResultBackToLogin)
            return LoginLoopEnd::EndProgram;
        // The password is emptied before the login window is shown again, so the administrator's
        // password is not left in the field.
        login.ClearPassword();
        bringCashierWindowForward();
    }
}

}  // namespace pos
