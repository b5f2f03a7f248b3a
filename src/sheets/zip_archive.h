#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace pos::sheets {

// No part of a workbook a shop makes comes near this unpacked; a zip bomb
// stops here.
inline constexpr std::uint64_t kMaxEntryBytes = 512u << 20;

// A zip archive held in memory, read only. Every failure to read it is a
// SheetError saying the .xlsx is damaged.
class ZipArchive {
public:
    // The bytes must outlive the archive. `strict` also checks that the
    // central directory agrees with each entry's own header.
    explicit ZipArchive(std::string_view bytes, bool strict = false);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The entry's unpacked size, or nothing when there is no such entry
    // (names compared without case, as Excel does).
    std::optional<std::uint64_t> EntrySize(const std::string& name) const;

    // Unpacks the entry piece by piece into `sink`. Checks its checksum, and
    // refuses it past kMaxEntryBytes whatever its header claims.
    void Stream(const std::string& name, const std::function<void(std::string_view)>& sink) const;

    // The names of all entries, in the archive's order.
    std::vector<std::string> EntryNames() const;

private:
    struct Discard {
        void operator()(zip* archive) const;
    };
    std::unique_ptr<zip, Discard> archive_;
};

// The message for an .xlsx that cannot be read, with the detail a maintainer needs.
[[noreturn]] void ThrowDamagedXlsx(std::string_view detail);

}  // namespace pos::sheets
