/*
 * Makes throwaway TLS files with the openssl program found on PATH: a private config, two
 * self-signed authorities, and a localhost server certificate signed by the first. Each openssl
 * run goes through the caller's `run`, and afterwards this process restricts all three keys to
 * their owner. TlsHbaRules supplies the matching access rules for such a server.
 */
#include "support/server_tls.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pos::test {

namespace fs = std::filesystem;

namespace {

fs::path FindOpenssl() {
    // Walks PATH entries in order and takes the first executable openssl. An empty entry means the
    // current directory, as in a shell.
    if (const char* path = std::getenv("PATH")) {
        std::stringstream dirs(path);
        std::string dir;
        while (std::getline(dirs, dir, ':')) {
            const fs::path candidate = fs::path(dir.empty() ? "." : dir) / "openssl";
            if (::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
    }
    // An unset PATH also ends here.
    throw std::runtime_error("no openssl program in PATH, needed for a TLS test server");
}

// Our own configuration, so the machine's openssl.cnf adds nothing: the CA
// extensions make an authority, the server ones a leaf for localhost only.
constexpr const char* kOpensslConfig =
    "[req]\n"
    "distinguished_name = name\n"
    "prompt = no\n"
    "[name]\n"
    "CN = unused\n"
    "[ca]\n"
    "basicConstraints = critical,CA:TRUE\n"
    "keyUsage = critical,keyCertSign,cRLSign\n"
    "subjectKeyIdentifier = hash\n"
    "[server]\n"
    "basicConstraints = critical,CA:FALSE\n"
    "keyUsage = critical,digitalSignature\n"
    "extendedKeyUsage = serverAuth\n"
    "subjectAltName = DNS:localhost\n"
    "subjectKeyIdentifier = hash\n"
    "authorityKeyIdentifier = keyid\n";

constexpr int kValidDays = 3650;

}  // namespace

ServerCertificates MakeServerCertificates(const fs::path& dir, const RunProgram& run) {
    const std::string openssl = FindOpenssl().string();
    // The config must exist before any openssl run, because each run names it through -config or
    // -extfile. A failed flush throws.
    const fs::path config = dir / "openssl.cnf";
    {
        std::ofstream out(config);
        out << kOpensslConfig;
        if (!out.flush()) {
            throw std::runtime_error("cannot write " + config.string());
        }
    }
    const std::string days = std::to_string(kValidDays);
    // Each key is a prime256v1 EC key, and -nodes leaves it unencrypted so it loads without a
    // passphrase.
    const std::vector<std::string> newKey = {"-newkey", "ec", "-pkeyopt",
                                             "ec_paramgen_curve:prime256v1", "-nodes"};
    // One self-signed req -x509 run makes both the key and the certificate of an authority, with
    // the [ca] extensions.
    auto authority = [&](const fs::path& key, const fs::path& certificate,
                         const std::string& name) {
        std::vector<std::string> args = {openssl,         "req",   "-config",
                                         config.string(), "-x509", "-new"};
        args.insert(args.end(), newKey.begin(), newKey.end());
        args.insert(args.end(), {"-keyout", key.string(), "-out", certificate.string(), "-days",
                                 days, "-subj", "/CN=" + name, "-extensions", "ca"});
        run(args);
    };

    ServerCertificates files{dir / "ca.crt", dir / "wrong-ca.crt", dir / "server.crt",
                             dir / "server.key"};
    // This must come before the server signing, which reads ca.crt and ca.key.
    authority(dir / "ca.key", files.ca, "Throwaway test CA");
    // Another name, so a client trusting it fails on the issuer, not on a signature.
    authority(dir / "wrong-ca.key", files.wrongCa, "Unrelated test CA");

    const fs::path request = dir / "server.csr";
    // Without -x509 this makes only a request whose subject is CN=localhost. The [server]
    // extensions, including the DNS name, are added when it is signed, through -extfile.
    std::vector<std::string> args = {openssl, "req", "-config", config.string(), "-new"};
    args.insert(args.end(), newKey.begin(), newKey.end());
    args.insert(args.end(), {"-keyout", files.key.string(), "-out", request.string(), "-subj",
                             "/CN=localhost"});
    run(args);
    run({openssl, "x509", "-req", "-in", request.string(), "-CA", files.ca.string(), "-CAkey",
         (dir / "ca.key").string(), "-set_serial", "2", "-days", days, "-extfile", config.string(),
         "-extensions", "server", "-out", files.certificate.string()});

    // The server refuses a key others may read; the authorities' keys are as private.
    for (const fs::path& key : {files.key, dir / "ca.key", dir / "wrong-ca.key"}) {
        if (::chmod(key.c_str(), 0600) != 0) {
            throw std::runtime_error("cannot make " + key.string() + " private");
        }
    }
    return files;
}

// Rules match top to bottom and the first match wins. A loopback TLS login as postgres meets the
// trust line before the scram line, and loopback without TLS can only reach reject.
std::string TlsHbaRules() {
    return "# TYPE    DATABASE  USER      ADDRESS       METHOD\n"
           "local     all       all                     trust\n"
           "hostssl   all       postgres  127.0.0.1/32  trust\n"
           "hostssl   all       all       127.0.0.1/32  scram-sha-256\n"
           "hostnossl all       all       127.0.0.1/32  reject\n";
}

}  // namespace pos::test
