#pragma once

namespace pos::store {

// The store server's schema, one step a version: each text takes the schema
// of the version before it to its own. Run only by `pos-store init`.
extern const char* const kServerMigration1;
extern const char* const kServerMigration2;
extern const char* const kServerMigration3;
extern const char* const kServerMigration4;

// Made anew after every upgrade, in this order: who the caller is, the
// functions tills write through, those they read through, and who may call
// which.
extern const char* const kServerCallers;
extern const char* const kServerFunctions;
extern const char* const kServerReads;
extern const char* const kServerPrivileges;

}  // namespace pos::store
