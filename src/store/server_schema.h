#pragma once

namespace pos::store {

class PgConnection;

// Creates the store's tables, sequence, triggers and functions on the server
// when they are missing, in one transaction under a lock of its own, so tills
// that start together do not trip over each other. Changes no row.
void EnsureServerSchema(PgConnection& pg);

}  // namespace pos::store
