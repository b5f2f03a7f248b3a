#pragma once

#include <string>

namespace pos::test {

// A message as the station writes it: what happened and what to do, then,
// after a line break, the system's or engine's own words as "（详细信息：…）".
struct MessageParts {
    std::string main;
    std::string detail;  // without the brackets; empty when there is no detail line
};

MessageParts SplitMessage(const std::string& text);

// At least one Chinese character: the text was written for the people at the till.
bool HasChinese(const std::string& text);

}  // namespace pos::test
