#pragma once

#include <filesystem>
#include <string_view>

namespace pos::sheets {

// Saves `bytes` as `file`, whole or not at all: the old file stays as it was
// until the new one is complete and on disk. Failures are SheetError naming
// the file and the reason.
void SaveWholeFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace pos::sheets
