#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sheets/zip_archive.h"

namespace pos::sheets {

// The workbook's shared strings, in order, from the part at `path` (none when
// it has no such part). `onBytes` hears how many bytes each piece read had.
std::vector<std::string> ReadSharedStrings(const ZipArchive& archive, const std::string& path,
                                           const std::function<void(std::size_t)>& onBytes);

}  // namespace pos::sheets
