#pragma once

#include <memory>
#include <string>
#include <vector>

struct zip;
struct zip_source;

namespace pos::sheets {

// A zip archive made in memory, each entry deflated: the parts of an .xlsx.
// Every failure of libzip throws (std::bad_alloc when it ran out of memory),
// so bytes that come out are the whole archive.
class ZipWriter {
public:
    // level: 1 (fastest) to 9 (smallest).
    explicit ZipWriter(int level);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void Add(const std::string& name, std::string data);
    // The archive's bytes; the writer is done with then.
    std::string Finish();

private:
    struct SourceFree {
        void operator()(zip_source* source) const;
    };
    struct Discard {
        void operator()(zip* archive) const;
    };
    int level_;
    // Entries refer to their data until the archive is closed.
    std::vector<std::unique_ptr<std::string>> data_;
    std::unique_ptr<zip_source, SourceFree> output_;
    std::unique_ptr<zip, Discard> archive_;
};

}  // namespace pos::sheets
