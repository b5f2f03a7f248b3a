#pragma once

#include <sqlite3.h>

#include <functional>
#include <utility>

#include "data/connection.h"

namespace pos::test {

// Runs `act` each time the connection commits, after everything the commit
// waited for (a receipt, say) has happened; a true result turns the commit
// into a rollback. Gone with the object.
class AtCommit {
public:
    AtCommit(data::Connection& connection, std::function<bool()> act)
        : connection_(connection), act_(std::move(act)) {
        sqlite3_commit_hook(connection_.Handle(), &AtCommit::Hook, this);
    }
    ~AtCommit() { sqlite3_commit_hook(connection_.Handle(), nullptr, nullptr); }
    AtCommit(const AtCommit&) = delete;
    AtCommit& operator=(const AtCommit&) = delete;

private:
    static int Hook(void* self) { return static_cast<AtCommit*>(self)->act_() ? 1 : 0; }

    data::Connection& connection_;
    std::function<bool()> act_;
};

}  // namespace pos::test
