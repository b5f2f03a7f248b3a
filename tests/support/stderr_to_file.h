#pragma once

#include <filesystem>
#include <string>

namespace pos::test {

// Sends this process's standard error to a file for as long as it lives, to
// read what a program part wrote there.
class StderrToFile {
public:
    explicit StderrToFile(std::filesystem::path file);
    ~StderrToFile();
    StderrToFile(const StderrToFile&) = delete;
    StderrToFile& operator=(const StderrToFile&) = delete;

    // Everything written to standard error since it was made.
    std::string Written() const;

private:
    std::filesystem::path file_;
    int saved_ = -1;
};

}  // namespace pos::test
