#pragma once

#include <optional>

namespace pos::store {

class PgConnection;

// The schema version this program works with. A till refuses to sync with a
// server of another version: an older one must be upgraded, a newer one
// needs a newer till.
inline constexpr int kServerSchemaVersion = 4;

// The version of the store's schema on the server; nullopt when it has none.
std::optional<int> ServerSchemaVersion(PgConnection& pg);

struct Migration {
    int from = 0;  // 0: the server had no schema
    int to = 0;
};

// Brings the server's schema to kServerSchemaVersion through the numbered
// steps, all in one transaction under a lock of its own, so two
// administrators at once do not trip over each other. Throws StoreError when
// the server refuses, or when its schema is newer than this program knows.
Migration MigrateServer(PgConnection& pg);

// What a till says of a server whose schema is not kServerSchemaVersion, in
// Chinese; empty when it is.
const char* SchemaMismatchText(const std::optional<int>& version);

}  // namespace pos::store
