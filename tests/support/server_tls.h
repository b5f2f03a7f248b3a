#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pos::test {

// The files a test server needs for TLS, made fresh for each server.
struct ServerCertificates {
    std::filesystem::path ca;           // the authority the tests trust
    std::filesystem::path wrongCa;      // an unrelated authority: trusting it must not do
    std::filesystem::path certificate;  // the server's, from `ca`, for "localhost" only
    std::filesystem::path key;          // its private key, mode 0600
};

// Runs a program (the full path first) to its end; throws when it fails.
using RunProgram = std::function<void(const std::vector<std::string>& args)>;

// Makes the certificates and keys in `dir` with the openssl program, through
// `run`, so they belong to whoever `run` runs programs as. EC keys: a few
// milliseconds each. The server's certificate names only DNS:localhost, no
// address, so a client that asks for 127.0.0.1 and checks names is refused.
ServerCertificates MakeServerCertificates(const std::filesystem::path& dir, const RunProgram& run);

// pg_hba.conf for a TLS server: the Unix socket trusted (the tests' own
// superuser sessions), over loopback TCP only TLS, the superuser trusted and
// every other role with its scram password, plain TCP rejected outright.
std::string TlsHbaRules();

}  // namespace pos::test
