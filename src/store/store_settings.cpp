/*
 * Reads the [Store] section into a StoreSetting: both entries empty is None, a missing server or
 * an invalid till code is Broken with a Chinese message, and anything else is Configured.
 */
#include "store/store_settings.h"

#include "data/station_settings.h"

namespace pos::store {

bool IsValidTillCode(const std::string& code) {
    // Size counts bytes, and the explicit ASCII ranges keep the test independent of the locale.
    if (code.empty() || code.size() > 8)
        return false;
    for (char c : code) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

StoreSetting ReadStoreSetting(const IniFile& ini) {
    StoreSetting result;
    result.settings.server = ReadSetting(ini, setup_key::kStoreServer);
    result.settings.till = ReadSetting(ini, setup_key::kStoreTill);
    if (result.settings.server.empty() && result.settings.till.empty())
        return result;
    // An empty till with a server set falls to the code check, which fails on empty.
    if (result.settings.server.empty()) {
        result.kind = StoreSetting::Kind::Broken;
        result.problem =
            "setup.ini 的 [Store] 没有 Server=（门店服务器的连接串），本机不与门店同步。";
    } else if (!IsValidTillCode(result.settings.till)) {
        result.kind = StoreSetting::Kind::Broken;
        result.problem = "setup.ini 的 [Store] Till=“" + result.settings.till +
                         "”不能作收银台代码：应为 1 到 8 个字母、数字、- 或 _，本机不与门店同步。";
    } else {
        result.kind = StoreSetting::Kind::Configured;
    }
    return result;
}

}  // namespace pos::store
