#include "data/transaction.h"

#include "data/connection.h"

namespace pos::data {

Transaction::Transaction(Connection& connection) : connection_(connection) {
    connection_.Begin();
}

Transaction::~Transaction() {
    if (!open_)
        return;
    try {
        connection_.Rollback();
    } catch (...) {
        // Destructors must not throw; the engine has dropped the transaction anyway.
    }
}

void Transaction::Commit() {
    connection_.Commit();
    open_ = false;
}

}  // namespace pos::data
