/*
 * Decides a login by scrambling the typed password and comparing it with the PW field of the
 * role's row in the login table; an unknown role and a missing row each get their own outcome.
 */
#include "access/login_check.h"

#include "data/password_scramble.h"
#include "data/query.h"

namespace pos {

LoginOutcome CheckLogin(data::Connection& sales, std::string_view role, std::string_view password) {
    bool administrator = role == kAdministratorRole;
    if (!administrator && role != kCashierRole)
        return LoginOutcome::UnknownRole;
    data::Query q(sales);
    q.SetSql("select * from login");
    q.Open();
    if (q.RecordCount() == 0)
        return LoginOutcome::NoPasswordFile;
    if (administrator) {
        // With only one row, there is no administrator's row, which would be the second.
        if (q.RecordCount() < 2)
            return LoginOutcome::NoPasswordFile;
        q.Next();
    }
    return PasswordScramble(password) == q.FieldByName("PW").AsText() ? LoginOutcome::Accepted
                                                                      : LoginOutcome::WrongPassword;
}

}  // namespace pos
