#include "platform/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

namespace pos {
namespace {

const char* StepName(ReplacementStep step) {
    switch (step) {
        case ReplacementStep::CreateTemporary:
            return "create a file in";
        case ReplacementStep::SetMode:
            return "set the mode of";
        case ReplacementStep::SetOwner:
            return "set the owner of";
        case ReplacementStep::Write:
            return "write";
        case ReplacementStep::Sync:
            return "sync";
        case ReplacementStep::Close:
            return "close";
        case ReplacementStep::Replace:
            return "replace";
        case ReplacementStep::SyncFolder:
            return "sync the folder";
    }
    return "replace";
}

std::string RandomSuffix() {
    static thread_local std::mt19937_64 random(std::random_device{}());
    static constexpr char kCharacters[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (int i = 0; i < 6; ++i)
        suffix += kCharacters[random() % (sizeof kCharacters - 1)];
    return suffix;
}

// What mkostemp does (O_CREAT | O_EXCL under a name not taken, so nothing
// already there, a link least of all, is ever opened), but born with the
// modes asked for: mkostemp's are always 0600, and the umask and a folder's
// default permissions only apply to a file as it is created.
OwnedFd CreateBeside(const std::filesystem::path& target, const std::filesystem::path& folder,
                     mode_t mode, std::filesystem::path& created) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path name =
            folder / ("." + target.filename().string() + "." + RandomSuffix());
        OwnedFd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd.IsOpen())
            created = std::move(name);
        if (fd.IsOpen() || errno != EEXIST)
            return fd;
    }
    return OwnedFd();
}

}  // namespace

FileReplacementError::FileReplacementError(ReplacementStep step, int error,
                                           std::filesystem::path file)
    : std::system_error(error, std::generic_category(),
                        std::string("cannot ") + StepName(step) + " " + file.string()),
      step_(step),
      file_(std::move(file)) {}

FileReplacement::Temporary::~Temporary() {
    if (!path.empty())
        ::unlink(path.c_str());
}

FileReplacement::FileReplacement(std::filesystem::path target, const NewFileRights& rights)
    : target_(std::move(target)),
      folder_(target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".")) {
    if (target_.filename().empty())  // "folder/": a folder, not a file to replace
        throw FileReplacementError(ReplacementStep::CreateTemporary, EISDIR, folder_);
    // With a mode of its own, the file starts readable by its writer only and
    // is opened up from there, never the other way.
    fd_ = CreateBeside(target_, folder_, rights.mode ? 0600 : 0666, temporary_.path);
    if (!fd_.IsOpen())
        Fail(ReplacementStep::CreateTemporary, folder_);
    if (rights.mode && ::fchmod(fd_.Get(), *rights.mode) != 0)
        Fail(ReplacementStep::SetMode, temporary_.path);
    if (rights.owner && ::fchown(fd_.Get(), rights.owner->uid, rights.owner->gid) != 0 &&
        !(rights.keepOwnerIfRefused && errno == EPERM))
        Fail(ReplacementStep::SetOwner, temporary_.path);
}

void FileReplacement::Fail(ReplacementStep step, const std::filesystem::path& file) const {
    throw FileReplacementError(step, errno, file);
}

void FileReplacement::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_.Get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;  // a write that makes no progress would never end
        if (n <= 0)
            Fail(ReplacementStep::Write, temporary_.path);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void FileReplacement::Commit(Durability durability) {
    const bool sync = durability == Durability::SurvivesPowerCut;
    if (sync && ::fsync(fd_.Get()) != 0)
        Fail(ReplacementStep::Sync, temporary_.path);
    if (fd_.Close() != 0)
        Fail(ReplacementStep::Close, temporary_.path);
    if (::rename(temporary_.path.c_str(), target_.c_str()) != 0)
        Fail(ReplacementStep::Replace, target_);
    temporary_.path.clear();
    if (!sync)
        return;
    // The rename itself survives a power cut once the folder is synced too.
    // Some file systems cannot sync a folder (EINVAL): nothing more to do there.
    OwnedFd folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen() || (::fsync(folder.Get()) != 0 && errno != EINVAL))
        Fail(ReplacementStep::SyncFolder, folder_);
}

void ReplaceWholeFile(const std::filesystem::path& target, std::string_view content,
                      const NewFileRights& rights, Durability durability) {
    FileReplacement replacement(target, rights);
    replacement.Write(content);
    replacement.Commit(durability);
}

}  // namespace pos
