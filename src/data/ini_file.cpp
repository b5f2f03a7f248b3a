#include "data/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "common/gbk.h"
#include "platform/failure_text.h"
#include "platform/file_replacement.h"
#include "platform/owned_fd.h"

namespace pos {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The step that failed is for a maintainer; the administrator reads what to do.
[[noreturn]] void ThrowWriteError(const std::filesystem::path& path, std::string_view step,
                                  int error) {
    throw IniWriteError("无法保存设置文件 " + path.string() + "：" + FileFailureReason(error) +
                        DetailLine(std::string(step) + "：" + std::strerror(error)));
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Trimmed range [begin, end) of text within [begin, end).
std::pair<std::size_t, std::size_t> Trim(std::string_view text, std::size_t begin,
                                         std::size_t end) {
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return {begin, end};
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

struct Section {
    std::string name;  // UTF-8
    // Where a new key of this section goes: after its last non-blank line.
    std::size_t insertAt = 0;
    bool insertNeedsBreak = false;  // that last line ends the file without a line break
};

struct Entry {
    std::size_t section = 0;
    std::string key;  // UTF-8
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
};

// The structure of the file's bytes; ranges index into those bytes. The structure
// is found on the raw bytes: no byte of a GBK or UTF-8 multi-byte character is a
// line break, a blank or '=', and a section line is told by its first byte, which
// is never part of a multi-byte character.
struct Layout {
    bool utf8 = false;
    std::vector<Section> sections;
    std::vector<Entry> entries;

    std::string Decode(std::string_view raw) const {
        return utf8 ? std::string(raw) : FromGbk(raw);
    }

    const Entry* Find(std::string_view section, std::string_view key) const {
        for (const Entry& e : entries) {
            if (SameName(sections[e.section].name, section) && SameName(e.key, key)) {
                return &e;
            }
        }
        return nullptr;
    }

    const Section* FindSection(std::string_view section) const {
        for (const Section& s : sections) {
            if (SameName(s.name, section)) {
                return &s;
            }
        }
        return nullptr;
    }
};

Layout Parse(std::string_view text) {
    Layout layout;
    layout.utf8 = IsValidUtf8(text);
    std::size_t pos = 0;
    if (layout.utf8 && text.starts_with(kUtf8Bom)) {
        pos = kUtf8Bom.size();
    }
    std::optional<std::size_t> current;  // lines before the first section belong to none
    while (pos < text.size()) {
        std::size_t newline = text.find('\n', pos);
        std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        std::size_t next = newline == std::string_view::npos ? text.size() : newline + 1;
        auto [begin, trimmedEnd] = Trim(text, pos, end);
        if (begin < trimmedEnd) {
            std::string_view line = text.substr(begin, trimmedEnd - begin);
            std::size_t close = line.rfind(']');
            if (line.front() == '[' && close != std::string_view::npos && close > 0) {
                auto [nb, ne] = Trim(text, begin + 1, begin + close);
                layout.sections.push_back({layout.Decode(text.substr(nb, ne - nb)), next, false});
                current = layout.sections.size() - 1;
            } else if (current) {
                std::size_t eq = line.find('=');
                if (eq != std::string_view::npos) {
                    eq += begin;
                    auto [kb, ke] = Trim(text, begin, eq);
                    auto [vb, ve] = Trim(text, eq + 1, trimmedEnd);
                    if (vb == ve) {
                        vb = ve = eq + 1;
                    }
                    layout.entries.push_back(
                        {*current, layout.Decode(text.substr(kb, ke - kb)), vb, ve});
                }
            }
            if (current) {
                layout.sections[*current].insertAt = next;
                layout.sections[*current].insertNeedsBreak = newline == std::string_view::npos;
            }
        }
        pos = next;
    }
    return layout;
}

// The whole file, or nullopt when it does not exist. Other failures throw
// std::system_error.
std::optional<std::string> ReadAll(const std::filesystem::path& path, struct stat* info) {
    OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsOpen()) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw std::system_error(errno, std::generic_category(), "打开");
    }
    if (info != nullptr && ::fstat(fd.Get(), info) != 0) {
        throw std::system_error(errno, std::generic_category(), "读取属性");
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "读取");
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

// A name must come back from the file as written: one line, no blanks around it,
// and nothing that the reader takes for the end of a section name or of a key.
void CheckName(const std::filesystem::path& path, std::string_view name, bool isSection) {
    bool ok = !name.empty() && name.find_first_of("\r\n") == std::string_view::npos &&
              Trim(name, 0, name.size()) == std::pair<std::size_t, std::size_t>{0, name.size()} &&
              (isSection ? name.find(']') == std::string_view::npos
                         : name.find('=') == std::string_view::npos && name.front() != '[');
    if (!ok) {
        throw IniWriteError("无法保存设置文件 " + path.string() + "：" +
                            (isSection ? "节名 \"" : "键名 \"") + std::string(name) + "\" 无效");
    }
}

// The words for the step that failed, for the detail line.
const char* StepName(ReplacementStep step) {
    switch (step) {
        case ReplacementStep::CreateTemporary:
            return "创建临时文件";
        case ReplacementStep::SetMode:
            return "设置权限";
        case ReplacementStep::SetOwner:
            return "设置所有者";
        case ReplacementStep::Write:
            return "写入";
        case ReplacementStep::Sync:
            return "同步";
        case ReplacementStep::Close:
            return "关闭";
        case ReplacementStep::Replace:
            return "替换";
        case ReplacementStep::SyncFolder:
            return "同步目录";
    }
    return "替换";
}

// Replaces target with content, whole or not at all.
void ReplaceFile(const std::filesystem::path& target, std::string_view content,
                 const struct stat* previous) {
    NewFileRights rights;
    if (previous != nullptr) {
        // The replacement keeps the old file's permissions and, where allowed, its owner.
        rights.mode = previous->st_mode & 07777;
        if (previous->st_uid != ::geteuid() || previous->st_gid != ::getegid()) {
            rights.owner = FileOwner{previous->st_uid, previous->st_gid};
            rights.keepOwnerIfRefused = true;
        }
    }
    try {
        ReplaceWholeFile(target, content, rights);
    } catch (const FileReplacementError& e) {
        ThrowWriteError(target, StepName(e.Step()), e.code().value());
    }
}

}  // namespace

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {}

std::string IniFile::ReadString(std::string_view section, std::string_view key) const {
    std::optional<std::string> content;
    try {
        content = ReadAll(path_, nullptr);
    } catch (const std::system_error&) {
        // As the profile functions: a file that cannot be read has no keys.
        return {};
    }
    if (!content) {
        return {};
    }
    Layout layout = Parse(*content);
    const Entry* entry = layout.Find(section, key);
    if (entry == nullptr) {
        return {};
    }
    return layout.Decode(
        std::string_view(*content).substr(entry->valueBegin, entry->valueEnd - entry->valueBegin));
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    CheckName(path_, section, true);
    CheckName(path_, key, false);
    if (value.find_first_of("\r\n") != std::string_view::npos) {
        // A line break would split the value into a line of its own.
        throw IniWriteError("无法保存设置文件 " + path_.string() + "：值不能包含换行");
    }

    // Writing through a symbolic link changes the file it points to, not the link.
    std::filesystem::path target = path_;
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec) && std::filesystem::exists(target, ec)) {
        target = std::filesystem::canonical(target, ec);
        if (ec) {
            ThrowWriteError(path_, "解析链接", ec.value());
        }
    }

    struct stat info {};
    std::optional<std::string> existing;
    try {
        existing = ReadAll(target, &info);
    } catch (const std::system_error& e) {
        // Writing without the old content would throw away every other setting.
        ThrowWriteError(target, "读取原文件", e.code().value());
    }
    // The new file replaces the old one by a rename, which only needs the
    // folder to be writable: a file made read-only must stay as it is.
    if (existing && ::access(target.c_str(), W_OK) != 0) {
        ThrowWriteError(target, "写入", errno);
    }
    std::string content = existing.value_or(std::string());
    Layout layout = Parse(content);

    // A UTF-8 file with non-ASCII text stays UTF-8; anything else is GBK.
    bool utf8 = existing && layout.utf8 && std::any_of(content.begin(), content.end(), [](char c) {
                    return static_cast<unsigned char>(c) >= 0x80;
                });
    auto encode = [utf8](std::string_view text) { return utf8 ? std::string(text) : ToGbk(text); };

    std::string eol = "\n";
    if (std::size_t nl = content.find('\n');
        nl != std::string::npos && nl > 0 && content[nl - 1] == '\r') {
        eol = "\r\n";
    }

    if (const Entry* entry = layout.Find(section, key)) {
        content.replace(entry->valueBegin, entry->valueEnd - entry->valueBegin, encode(value));
    } else if (const Section* s = layout.FindSection(section)) {
        content.insert(s->insertAt,
                       (s->insertNeedsBreak ? eol : "") + encode(key) + "=" + encode(value) + eol);
    } else {
        std::string added;
        if (!content.empty() && content.back() != '\n') {
            added = eol;
        }
        added += "[" + encode(section) + "]" + eol + encode(key) + "=" + encode(value) + eol;
        content += added;
    }
    ReplaceFile(target, content, existing ? &info : nullptr);
}

std::filesystem::path FindSettingsFile(const std::filesystem::path& dir) {
    constexpr std::string_view kName = "setup.ini";
    std::filesystem::path exact = dir / kName;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) {
        return exact;
    }
    std::vector<std::filesystem::path> matches;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (SameName(it->path().filename().string(), kName)) {
            matches.push_back(it->path());
        }
    }
    if (matches.empty()) {
        return exact;
    }
    // Several spellings in one folder: take a fixed one rather than the directory's order.
    return *std::min_element(matches.begin(), matches.end());
}

}  // namespace pos
