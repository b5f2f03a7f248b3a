#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pos {

// A write to the settings file that did not reach the disk. The file keeps its
// previous content in that case.
class IniWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// setup.ini as the station reads and writes it: "[Section]" lines followed by
// "Key=Value" lines. Section and key names ignore ASCII case; the first
// occurrence of a name wins; blanks around names and values do not count.
//
// The file is GBK. Reading also takes UTF-8 when the whole file is valid UTF-8,
// since an administrator may edit it with a Linux editor. Values come back as UTF-8.
//
// There is no cache: every read looks at the file as it is now, and every write
// replaces the file at once, so another program sees each change immediately.
class IniFile {
public:
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& Path() const { return path_; }

    // The value of the key, or "" when the file, the section or the key is absent
    // or the file cannot be read.
    std::string ReadString(std::string_view section, std::string_view key) const;

    // Sets the key's value, creating file, section and key as needed. Every other
    // byte of the file stays as it was. The new file replaces the old one in a
    // single rename, so a crash leaves either the old or the new file, never half.
    // Throws IniWriteError when the file cannot be read or written, or when a
    // name or the value cannot be stored in a line of its own.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

private:
    std::filesystem::path path_;
};

// The settings file in dir: the entry whose name is "setup.ini" in any letter
// case, or dir/"setup.ini" when there is none (writing then creates it).
std::filesystem::path FindSettingsFile(const std::filesystem::path& dir);

}  // namespace pos
