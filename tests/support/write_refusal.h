#pragma once

struct sqlite3;

namespace pos::test {

// How one connection refuses writes to its file. Full: the file may grow by
// at most `roomPages` more pages. ReadOnly: nothing may change, as when the
// disk is remounted read-only.
enum class Refusal { Full, ReadOnly };

void RefuseWrites(sqlite3* db, Refusal refusal, int roomPages = 0);
// Lifts either refusal.
void AllowWrites(sqlite3* db);

}  // namespace pos::test
