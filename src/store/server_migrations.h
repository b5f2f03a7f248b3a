#pragma once

namespace pos::store {

// The store server's schema, one step a version: each text takes the schema
// of the version before it to its own. Run only by `pos-store init`.
extern const char* const kServerMigration1;
extern const char* const kServerMigration2;
extern const char* const kServerMigration3;

// The functions tills call, made anew after every upgrade.
extern const char* const kServerFunctions;

}  // namespace pos::store
