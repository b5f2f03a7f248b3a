// setup.ini reading: the fuzzer's bytes are the whole file; the station's keys
// and a few odd names are read from it. Reading must never fail, and a value
// written with WriteString must read back.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/gbk.h"
#include "data/ini_file.h"

using namespace pos;

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path dir = [] {
        std::string templ = (std::filesystem::temp_directory_path() / "ini-fuzz-XXXXXX").string();
        if (::mkdtemp(templ.data()) == nullptr)
            std::abort();
        return std::filesystem::path(templ);
    }();
    return dir;
}

struct RemoveFolder {
    ~RemoveFolder() {
        std::error_code ec;
        std::filesystem::remove_all(Folder(), ec);
    }
} removeFolder;

void WriteFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = Folder() / "setup.ini";
    WriteFile(path, data, size);
    IniFile ini(path);

    static const char* const kKeys[][2] = {
        {"Setup", "CompanyName"},
        {"setup", "printerwidth"},
        {"Setup", "DisplayPort"},
        {"SETUP", ""},
        {"", ""},
        {"[Setup", "Key"},
        {"设置", "名称"},
        {"Setup", "=x"},
        {"Setup", " CompanyName"},
    };
    for (const auto& k : kKeys) {
        const std::string v = ini.ReadString(k[0], k[1]);
        // Values come back as UTF-8 whatever the file held.
        if (!IsValidUtf8(v))
            std::abort();
    }

    // A section and key taken from the file's own first line, if it has one.
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string first = text.substr(0, text.find('\n'));
    std::string section = first.substr(0, first.find('='));
    std::string key = first.find('=') == std::string::npos ? "" : first.substr(first.find('=') + 1);
    (void)ini.ReadString(section, key);
    (void)ini.ReadString(key, section);

    // Writing a plain value into whatever file this is must read back unchanged.
    try {
        ini.WriteString("Fuzz", "Key", "value 1");
    } catch (const IniWriteError&) {
        std::abort();
    }
    if (ini.ReadString("fuzz", "KEY") != "value 1")
        std::abort();
    return 0;
}
