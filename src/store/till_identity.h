#pragma once

#include <filesystem>
#include <string>

namespace pos::data {
class Connection;
}

namespace pos::store {

// Which installation this station folder is: a random id made the first time
// the folder joins a store, bound to this machine and this folder's path. A
// copy of the folder (elsewhere, or on another machine) is another
// installation, and the server will not let it speak for a till code that
// the original holds.
struct TillIdentity {
    std::string installation;  // a UUID
    // A copy remembers where it came from: the code the original used, and the
    // last sales outbox entry made before the copy. Those entries are the
    // original's to send; under another code this one drops them.
    std::string inheritedCode;
    long long inheritedThrough = 0;
};

// Reads the identity from the goods file, making a new one (in one
// transaction) when there is none or when it belongs to another folder or
// machine. `code` is the till code of setup.ini, remembered for copies.
TillIdentity EnsureTillIdentity(data::Connection& goods, data::Connection& sales,
                                const std::filesystem::path& folder, const std::string& code);

// The copy's inherited entries have been dealt with: forget them.
void ForgetInheritance(data::Connection& goods);

// This machine and folder, as the identity is bound to them.
std::string FolderFingerprint(const std::filesystem::path& folder);

}  // namespace pos::store
