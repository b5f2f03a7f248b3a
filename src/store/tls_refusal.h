#pragma once

#include <optional>
#include <string>

namespace pos::store {

// What libpq's `message` says, plainly and in Chinese, when a connection to
// the store server failed over TLS: the server's certificate is not the one
// this till trusts, or not for the name connected to; the root certificate
// file is missing or unreadable; one side demands encryption the other does
// not do. Nothing when the failure is of another kind.
std::optional<std::string> TlsRefusalReason(const std::string& message);

}  // namespace pos::store
