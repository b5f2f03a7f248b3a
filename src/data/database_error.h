#pragma once

#include <stdexcept>
#include <string>

namespace pos::data {

// A failure of the database layer. Unexpected at the till: it ends the current
// handler and reaches the standard error box, so its text is written for the
// people at the till: which file, what happened, what to do, and the engine's
// own words only as the last line.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace pos::data
