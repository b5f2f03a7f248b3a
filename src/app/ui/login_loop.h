#pragma once

#include <functional>

namespace pos {

class LoginWindow;
class ConsoleWindow;

enum class LoginLoopEnd { Cashier, EndProgram };

// Shows the login window until a cashier logs in. An administrator gets the
// console; its "返回登陆界面(&R)" comes back here with the password emptied,
// any other way out of it ends the program, as does leaving the login window.
LoginLoopEnd LoginLoop(LoginWindow& login, ConsoleWindow& console,
                       const std::function<void()>& fillConsole,
                       const std::function<void()>& bringCashierWindowForward);

}  // namespace pos
