/*
 * Stores a till's password in a private store.pgpass inside a station folder, then points
 * setup.ini's store server and till settings at that file.
 */
#include "till_credentials.h"

#include <sys/stat.h>
#include <unistd.h>

#include "data/ini_file.h"
#include "data/station_settings.h"
#include "platform/whole_file.h"

namespace pos::tools {

std::string WriteTillCredentials(const std::filesystem::path& folder, const store::TillLogin& login,
                                 const std::string& code) {
    // The folder's uid and gid decide both who may write here and who will own the password file.
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return "没有文件夹 " + folder.string();
    std::error_code ec;
    const std::filesystem::path settings = FindSettingsFile(folder);
    if (!std::filesystem::is_regular_file(settings, ec))
        return folder.string() + " 不是收银台的文件夹（里面没有 setup.ini）";
    // The station and pos-sync run as the folder's owner, and only they may
    // read the password.
    std::optional<FileOwner> owner;
    if (::geteuid() == 0)
        owner = FileOwner{st.st_uid, st.st_gid};
    else if (::geteuid() != st.st_uid)
        return "文件夹 " + folder.string() + " 属于另一个用户：请以该用户或 root 运行";
    // An absolute path keeps setup.ini's passfile= reference valid whatever directory the station
    // later runs from.
    const std::filesystem::path passfile =
        std::filesystem::absolute(folder, ec).lexically_normal() / "store.pgpass";
    // Written before setup.ini, so setup.ini never names a password file that failed to be
    // written.
    const std::string problem =
        WriteWholeFile(passfile, store::PasswordFileLine(login.login, login.password), 0600, owner);
    if (!problem.empty())
        return problem;
    try {
        IniFile ini(settings);
        WriteSetting(ini, setup_key::kStoreServer,
                     login.server + " passfile=" + store::ConninfoValue(passfile.string()));
        WriteSetting(ini, setup_key::kStoreTill, code);
    } catch (const IniWriteError& e) {
        return e.what();
    }
    return {};
}

}  // namespace pos::tools
