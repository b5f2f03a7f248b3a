#include "store/tls_refusal.h"

#include <initializer_list>
#include <string_view>

namespace pos::store {
namespace {

// libpq speaks English in the sync (it runs in the C locale) and the words of
// its Chinese catalogue in the station, whose Qt takes the user's locale;
// OpenSSL's reasons and the server's own messages come as they are.
bool HasAny(const std::string& text, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) {
        if (text.find(part) != std::string::npos)
            return true;
    }
    return false;
}

// The file libpq names in quotes right after `lead` (a space between or
// not); empty when it names none there.
std::string FileNamedAfter(const std::string& message, std::string_view lead) {
    const auto at = message.find(lead);
    if (at == std::string::npos)
        return {};
    auto open = at + lead.size();
    if (open < message.size() && message[open] == ' ')
        ++open;
    if (open >= message.size() || message[open] != '"')
        return {};
    const auto close = message.find('"', open + 1);
    if (close == std::string::npos)
        return {};
    return message.substr(open + 1, close - open - 1);
}

}  // namespace

std::optional<std::string> TlsRefusalReason(const std::string& message) {
    if (HasAny(message, {"does not match host name", "的服务器证书与主机名不匹配",
                         "could not get server's host name from server certificate",
                         "无法从服务器证书得到服务器的主机名"}))
        return "门店服务器的证书与连接的地址不符，已拒绝连接（sslmode=verify-full）";
    // OpenSSL says the same for an unknown issuer and for an expired certificate.
    if (HasAny(message, {"certificate verify failed"}))
        return "门店服务器的证书未通过验证（不是受信任的证书颁发机构签发的，或已过期），"
               "已拒绝连接";
    for (std::string_view lead : {"root certificate file", "根证书文件", "根认证文件"}) {
        if (message.find(lead) == std::string::npos)
            continue;
        const std::string file = FileNamedAfter(message, lead);
        return "找不到或读不了根证书文件" + (file.empty() ? "" : " " + file) +
               "（sslrootcert），无法验证门店服务器的证书";
    }
    if (HasAny(message, {"server does not support SSL, but SSL was required",
                         "服务器不支持 SSL, 但是要求使用 SSL"}))
        return "门店服务器不接受加密连接，而本机要求加密";
    // The server's pg_hba.conf rejects, or has no line for, this connection
    // without TLS: a store's server takes only encrypted ones.
    if (HasAny(message, {"pg_hba.conf rejects connection", "no pg_hba.conf entry"}) &&
        HasAny(message, {", no encryption"}))
        return "门店服务器不接受未加密的连接，而本机这次连接没有加密（sslmode）";
    return std::nullopt;
}

}  // namespace pos::store
