#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/owned_fd.h"

namespace pos {
namespace {

std::string Failed(const std::string& what, const std::filesystem::path& file) {
    return what + " " + file.string() + "：" + std::strerror(errno);
}

}  // namespace

std::string WriteWholeFile(const std::filesystem::path& target, const std::string& content,
                           mode_t mode, const std::optional<FileOwner>& owner) {
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    OwnedFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.IsOpen())
        return Failed("无法在文件夹中建立文件", folder);
    // Mode and owner first: the content is never readable by others, not even briefly.
    std::string problem;
    if (::fchmod(fd.Get(), mode) != 0)
        problem = Failed("无法设定文件权限", temporary);
    else if (owner && ::fchown(fd.Get(), owner->uid, owner->gid) != 0)
        problem = Failed("无法把文件交给文件夹的主人", temporary);
    for (std::size_t done = 0; problem.empty() && done < content.size();) {
        const ssize_t n = ::write(fd.Get(), content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            problem = Failed("无法写入", temporary);
        else
            done += static_cast<std::size_t>(n);
    }
    if (problem.empty() && ::fsync(fd.Get()) != 0)
        problem = Failed("无法写入磁盘", temporary);
    if (problem.empty() && ::rename(temporary.c_str(), target.c_str()) != 0)
        problem = Failed("无法替换", target);
    if (!problem.empty()) {
        ::unlink(temporary.c_str());
        return problem;
    }
    OwnedFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.IsOpen())
        ::fsync(dir.Get());
    return {};
}

}  // namespace pos
