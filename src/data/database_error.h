#pragma once

#include <stdexcept>
#include <string>

namespace pos::data {

// A failure of the database layer. Unexpected at the till: it ends the current
// handler and reaches the standard error box with the engine's text.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace pos::data
