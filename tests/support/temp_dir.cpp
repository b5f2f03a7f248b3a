/*
 * Creates a unique directory under the system temp folder and removes it recursively on
 * destruction, only in the process that created it.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace pos::test {

TempDir::TempDir() : owner_(::getpid()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pos-test-XXXXXX").string();
    // mkdtemp overwrites the trailing XXXXXX in place, so `pattern` then holds the created path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    if (::getpid() != owner_) {
        return;
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace pos::test
