// libpq's words for a connection refused over TLS, as libpq 15 and OpenSSL 3
// gave them, in the C locale (the sync) and in zh_CN (the station under Qt).
#include "store/tls_refusal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pos::test {
namespace {

struct Said {
    const char* libpq;
    // A part of the reason that only the right one has; "" when there is no
    // reason to give, the failure not being about TLS.
    const char* reason;
};

constexpr const char* kUntrusted = "证书未通过验证";
constexpr const char* kOtherName = "证书与连接的地址不符";
constexpr const char* kNoEncryption = "不接受加密连接，而本机要求加密";
constexpr const char* kUnencrypted = "不接受未加密的连接";

TEST(TlsRefusalReason, SaysWhichTlsCheckFailedAndNothingForOtherFailures) {
    const std::vector<Said> cases = {
        {"connection to server at \"127.0.0.1\", port 54999 failed: SSL error: certificate "
         "verify failed",
         kUntrusted},
        {"连接到\"127.0.0.1\"上的服务器，端口54999失败：SSL 错误: certificate verify failed",
         kUntrusted},
        {"connection to server at \"127.0.0.1\", port 54999 failed: server certificate for "
         "\"localhost\" (and 1 other name) does not match host name \"127.0.0.1\"",
         kOtherName},
        {"connection to server at \"127.0.0.1\", port 54999 failed: server certificate for "
         "\"localhost\" does not match host name \"store.lan\"",
         kOtherName},
        {"连接到\"127.0.0.1\"上的服务器，端口54999失败：\"localhost\"的服务器证书与主机名不匹配"
         "\"store.lan\"",
         kOtherName},
        {"connection to server at \"127.0.0.1\", port 54999 failed: server does not support SSL, "
         "but SSL was required",
         kNoEncryption},
        {"连接到\"127.0.0.1\"上的服务器，端口54999失败：服务器不支持 SSL, 但是要求使用 SSL",
         kNoEncryption},
        {"connection to server at \"127.0.0.1\", port 54999 failed: FATAL:  pg_hba.conf rejects "
         "connection for host \"127.0.0.1\", user \"postgres\", database \"postgres\", no "
         "encryption",
         kUnencrypted},
        // A server set up with only hostssl lines for the store.
        {"connection to server at \"192.168.1.2\", port 5432 failed: FATAL:  no pg_hba.conf "
         "entry for host \"192.168.1.7\", user \"till\", database \"store\", no encryption",
         kUnencrypted},
        // sslmode=prefer: the TLS attempt failed on the certificate, then the
        // plain one on pg_hba.conf; the certificate is what to mend.
        {"connection to server at \"127.0.0.1\", port 54999 failed: SSL error: certificate "
         "verify failed\nconnection to server at \"127.0.0.1\", port 54999 failed: FATAL:  "
         "pg_hba.conf rejects connection for host \"127.0.0.1\", user \"postgres\", database "
         "\"postgres\", no encryption",
         kUntrusted},

        {"connection to server at \"127.0.0.1\", port 54999 failed: Connection refused\n\tIs "
         "the server running on that host and accepting TCP/IP connections?",
         ""},
        {"connection to server at \"127.0.0.1\", port 54999 failed: fe_sendauth: no password "
         "supplied",
         ""},
        {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password "
         "authentication failed for user \"till\"",
         ""},
        // Encrypted already: the server does not know this till at all.
        {"connection to server at \"192.168.1.2\", port 5432 failed: FATAL:  no pg_hba.conf "
         "entry for host \"192.168.1.7\", user \"till\", database \"store\", SSL encryption",
         ""},
        {"connection to server at \"127.0.0.1\", port 54999 failed: FATAL:  database \"store\" "
         "does not exist",
         ""},
        {"timeout expired", ""},
    };
    for (const Said& c : cases) {
        const std::optional<std::string> reason = store::TlsRefusalReason(c.libpq);
        if (*c.reason == '\0') {
            EXPECT_FALSE(reason) << c.libpq << "\n -> " << reason.value_or("");
            continue;
        }
        ASSERT_TRUE(reason) << c.libpq;
        EXPECT_NE(reason->find(c.reason), std::string::npos) << c.libpq << "\n -> " << *reason;
    }
}

// The administrator must learn which file, whatever libpq's wording around it.
TEST(TlsRefusalReason, NamesTheRootCertificateFileThatIsMissingOrUnreadable) {
    struct Named {
        const char* libpq;
        const char* file;
    };
    const std::vector<Named> cases = {
        {"connection to server at \"127.0.0.1\", port 54999 failed: root certificate file "
         "\"/home/shop/station/store-ca.crt\" does not exist\nEither provide the file or change "
         "sslmode to disable server certificate verification.",
         "/home/shop/station/store-ca.crt"},
        {"连接到\"127.0.0.1\"上的服务器，端口54999失败：根认证文件\"/home/shop/station/"
         "store-ca.crt\"不存在\n可以提供这个文件或者将sslmode改为禁用服务器认证检验.",
         "/home/shop/station/store-ca.crt"},
        // No sslrootcert: libpq looks in the user's home.
        {"connection to server at \"127.0.0.1\", port 54999 failed: root certificate file "
         "\"/root/.postgresql/root.crt\" does not exist\nEither provide the file or change "
         "sslmode to disable server certificate verification.",
         "/root/.postgresql/root.crt"},
        // Not ours to read: OpenSSL gives no reason at all.
        {"connection to server at \"127.0.0.1\", port 54999 failed: could not read root "
         "certificate file \"/tmp/tlsexp/private.crt\": ",
         "/tmp/tlsexp/private.crt"},
        {"connection to server at \"127.0.0.1\", port 54999 failed: could not read root "
         "certificate file \"/home/shop/ca dir/store-ca.crt\": no certificate or crl found",
         "/home/shop/ca dir/store-ca.crt"},
        {"连接到\"127.0.0.1\"上的服务器，端口54999失败：无法读取根证书文件 \"/tmp/junk.crt\": no "
         "certificate or crl found",
         "/tmp/junk.crt"},
    };
    for (const Named& c : cases) {
        const std::optional<std::string> reason = store::TlsRefusalReason(c.libpq);
        ASSERT_TRUE(reason) << c.libpq;
        EXPECT_EQ(reason->rfind("找不到或读不了根证书文件 " + std::string(c.file) + "（", 0), 0u)
            << *reason;
    }
    // libpq without a home to look in names no file; nor does the reason.
    const std::optional<std::string> homeless = store::TlsRefusalReason(
        "could not get home directory to locate root certificate file\nEither provide the file "
        "or change sslmode to disable server certificate verification.");
    ASSERT_TRUE(homeless);
    EXPECT_EQ(homeless->rfind("找不到或读不了根证书文件（", 0), 0u) << *homeless;
}

}  // namespace
}  // namespace pos::test
