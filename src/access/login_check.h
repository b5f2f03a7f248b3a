#pragma once

#include <string_view>

namespace pos {

namespace data {
class Connection;
}

// The two roles, by their exact names.
inline constexpr std::string_view kCashierRole = "收银员";
inline constexpr std::string_view kAdministratorRole = "系统管理员";

enum class LoginOutcome {
    Accepted,
    UnknownRole,     // counts as a failure
    WrongPassword,   // counts as a failure
    NoPasswordFile,  // no row for the role; not a failure
};

// Checks a typed password against the role's row of "select * from login":
// the first row is the cashier's, the second the administrator's.
LoginOutcome CheckLogin(data::Connection& sales, std::string_view role, std::string_view password);

}  // namespace pos
