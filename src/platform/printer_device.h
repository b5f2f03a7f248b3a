#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pos {

// An input/output failure of the printer device. Its text names the device and
// the system's reason.
class PrinterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The device behind a printer name. "lpt1" in any letter case is the entry of
// that name (any case) in workDir when there is one (a link to the printer
// device, a FIFO of a raw print queue, or a plain file collecting the bytes),
// otherwise /dev/lp0. Any other name is the device's path, taken relative to
// workDir when it is not absolute.
std::filesystem::path ResolvePrinterDevice(std::string_view name,
                                           const std::filesystem::path& workDir);

// The device as the shop must look for it: a link together with where it
// leads, because "lpt1" alone does not say which printer that is.
std::string DescribePrinterDevice(const std::filesystem::path& device);

enum class PrinterReadiness {
    Ready,        // there, and this user may write to it
    Missing,      // nothing there, or a link that leads nowhere
    NotWritable,  // there, but this user may not write to it (or it is a folder)
};

// Whether receipts could be written to the device now, without opening it: an
// open would reach the printer itself.
PrinterReadiness CheckPrinterDevice(const std::filesystem::path& device);

// The printer as a write-only byte stream, opened for one printing burst.
// Writes go straight to the device; nothing is buffered in the program.
class PrinterDevice {
public:
    PrinterDevice() = default;
    ~PrinterDevice();
    PrinterDevice(PrinterDevice&& other) noexcept;
    PrinterDevice& operator=(PrinterDevice&& other) noexcept;
    PrinterDevice(const PrinterDevice&) = delete;
    PrinterDevice& operator=(const PrinterDevice&) = delete;

    // Opens for appending; never creates the device. A FIFO without a reader
    // fails at once ("not ready") instead of waiting for one. An open device
    // is closed first.
    void Open(std::string_view name, const std::filesystem::path& workDir);
    void Write(std::string_view bytes);
    // The bytes, one line feed, then Flush.
    void WriteLine(std::string_view gbkBytes);
    // The bytes are already with the device after Write; this only checks that
    // the device is still open, so a line written after a failed Close is caught.
    void Flush();
    // Closing a closed device does nothing.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const std::filesystem::path& DevicePath() const { return path_; }

private:
    [[noreturn]] void Fail(std::string_view what, int error) const;
    void RequireOpen() const;

    int fd_ = -1;
    std::filesystem::path path_;
};

}  // namespace pos
