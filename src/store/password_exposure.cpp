#include "store/password_exposure.h"

#include <libpq-fe.h>
#include <sys/stat.h>

#include <memory>

namespace pos::store {
namespace {

struct OptionsFree {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

bool HoldsPassword(const std::string& server) {
    char* error = nullptr;
    // PQconninfoParse returns null for text it cannot parse and may allocate an error message,
    // which is freed at once because only the parse result matters.
    std::unique_ptr<PQconninfoOption, OptionsFree> options(PQconninfoParse(server.c_str(), &error));
    PQfreemem(error);
    if (!options)
        return false;  // not a connection string at all: the sync says so
    for (const PQconninfoOption* o = options.get(); o->keyword != nullptr; ++o) {
        if (std::string(o->keyword) == "password" && o->val != nullptr && *o->val != '\0')
            return true;
    }
    return false;
}

}  // namespace

std::string ExposedPasswordWarning(const std::filesystem::path& settingsFile,
                                   const std::string& server) {
    if (!HoldsPassword(server))
        return {};
    struct stat st {};
    // A file that cannot be stat'ed also yields no warning.
    if (::stat(settingsFile.c_str(), &st) != 0 || (st.st_mode & (S_IRGRP | S_IROTH)) == 0)
        return {};
    return "注意：" + settingsFile.filename().string() +
           " 里写着门店服务器的密码，本机其他用户也能读到；请把密码移到只有本用户能读的密码文件"
           "（Server= 里用 passfile=），或执行 chmod 600 " +
           settingsFile.filename().string();
}

}  // namespace pos::store
