/*
 * Gives a station folder a lasting installation id, kept in the goods file and bound to a
 * fingerprint of machine and folder path. EnsureTillIdentity returns the stored id while the
 * fingerprint matches. Otherwise the folder counts as new or as a copy: a copy records the
 * original's till code and last outbox entry as inherited and resets the confirmed entry, then a
 * fresh random UUID is stored and the server marks remembered by the original are dropped.
 * ForgetInheritance clears the inherited fields once they have been dealt with.
 */
#include "store/till_identity.h"

#include <sys/random.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "data/connection.h"
#include "data/transaction.h"
#include "store/till_rows.h"
#include "store/till_store_tables.h"

namespace pos::store {
namespace {

// Sixteen random bytes from the kernel, printed as 36 characters; throws when fewer come back.
std::string NewUuid() {
    unsigned char b[16];
    if (getrandom(b, sizeof b, 0) != static_cast<ssize_t>(sizeof b))
        throw std::runtime_error("无法取得随机数");
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

// The first non-empty id file wins; without one, the host name prefixed "host:" stands in. The
// zeroed buffer and size minus one keep the name terminated.
std::string MachineId() {
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(file);
        std::string id;
        if (in >> id && !id.empty())
            return id;
    }
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return std::string("host:") + host;
}

}  // namespace

// Links are resolved where the path exists; on error the plain absolute path is used. The result
// reads as the machine id, a colon, then the path.
std::string FolderFingerprint(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::path where = std::filesystem::weakly_canonical(folder, ec);
    if (ec)
        where = std::filesystem::absolute(folder);
    return MachineId() + ":" + where.string();
}

TillIdentity EnsureTillIdentity(data::Connection& goods, data::Connection& sales,
                                const std::filesystem::path& folder, const std::string& code) {
    const std::string fingerprint = FolderFingerprint(folder);
    data::Transaction transaction(goods);
    TillIdentity identity;
    identity.installation = ReadTillState(goods, "installation");
    const std::string boundTo = ReadTillState(goods, "fingerprint");
    // Same folder and machine: the stored identity stands, and only a changed till code is saved,
    // so a later copy inherits the current one.
    if (!identity.installation.empty() && boundTo == fingerprint) {
        identity.inheritedCode = ReadTillState(goods, "inherited_code");
        identity.inheritedThrough = ReadTillStateNumber(goods, "inherited_through");
        if (ReadTillState(goods, "till_code") != code)
            WriteTillState(goods, "till_code", code);
        transaction.Commit();
        return identity;
    }
    if (!identity.installation.empty()) {
        // A copy of another installation's folder: what waits in its outbox
        // is the original's.
        identity.inheritedCode = ReadTillState(goods, "till_code");
        MakeSettledEntries(sales);  // the original's too
        // Taken after the settled entries are made, so anything they queue counts as the
        // original's.
        identity.inheritedThrough = LastOutboxEntry(sales);
        // What the store confirmed was the original's, not this installation's.
        SetConfirmedEntry(sales, 0);
    }
    // Reached both on a folder's first join and on a copy; all writes commit together.
    identity.installation = NewUuid();
    WriteTillState(goods, "installation", identity.installation);
    WriteTillState(goods, "fingerprint", fingerprint);
    WriteTillState(goods, "till_code", code);
    WriteTillState(goods, "inherited_code", identity.inheritedCode);
    WriteTillState(goods, "inherited_through", identity.inheritedThrough);
    // What the original learned of the server is not this one's.
    TillStatement(goods.Handle(),
                  "delete from store_state where name in ('entry_high', 'ticket_high')")
        .Run();
    transaction.Commit();
    return identity;
}

// Both fields are cleared in one transaction, back to empty and 0.
void ForgetInheritance(data::Connection& goods) {
    data::Transaction transaction(goods);
    WriteTillState(goods, "inherited_code", std::string());
    WriteTillState(goods, "inherited_through", 0LL);
    transaction.Commit();
}

}  // namespace pos::store
