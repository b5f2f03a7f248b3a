#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pos::data {

// The copy of the sales file the station keeps beside it at every shut-down.
inline constexpr const char* kSalesCopyFileName = "LXdata.bak";

// A station file as the people at the till know it, with its path:
// "销售数据文件 /srv/pos/LXdata.mdb". Without a path, "数据库文件".
std::string DatabaseFileTitle(const std::filesystem::path& file);

// What to do about a damaged or missing file. For the sales file: how to put
// back the copy of the last shut-down, or that there is none.
std::string RestoreAdvice(const std::filesystem::path& file);

// What a failure of the engine on `file` means and what to do about it. The
// engine's own words follow as a detail line; the statement joins them only
// where a maintainer is the one to act.
std::string EngineFailureText(int resultCode, const std::filesystem::path& file,
                              std::string_view engineText, std::string_view statement = {});

// A failure only a change of the program can mend, said so, with the statement
// it happened in as the detail line.
std::string ProgramFaultText(std::string_view what, std::string_view statement = {});

}  // namespace pos::data
