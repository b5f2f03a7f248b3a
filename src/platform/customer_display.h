#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace pos {

// ESC Q A, the caption's GBK bytes, carriage return: the line the customer
// display shows, e.g. the total caption "￥12.50".
std::string DisplayLine(std::string_view totalCaption);

// The serial device of COM port n (1 for Com1): /dev/ttyS<n-1>.
std::filesystem::path SerialDeviceForPort(int port);

// The customer display on a serial port: raw 8N1 at the stored baud rate. The
// device stays open between lines. A display that is missing or fails is
// reported, never thrown, because it must not stop a sale.
class CustomerDisplay {
public:
    using DevicePath = std::function<std::filesystem::path(int port)>;

    CustomerDisplay();
    explicit CustomerDisplay(DevicePath devicePath);
    CustomerDisplay(CustomerDisplay&&) = default;
    CustomerDisplay& operator=(CustomerDisplay&&) = default;
    CustomerDisplay(const CustomerDisplay&) = delete;
    CustomerDisplay& operator=(const CustomerDisplay&) = delete;
    ~CustomerDisplay() = default;

    // Sends the bytes to the display on COM `port` at `baud` (1200, 2400, 4800
    // or 9600) and waits until they have left. The device is (re)opened when
    // none is open or the port or baud rate changed. On failure returns false
    // with a short reason in *error (when error is not null) and closes the
    // device, so the next line starts afresh; *error is untouched on success.
    bool Send(int port, int baud, std::string_view bytes, std::string* error) noexcept;

    void Close() noexcept { fd_.Reset(); }
    bool IsOpen() const noexcept { return fd_.Get() >= 0; }

private:
    // Owns one file descriptor.
    class Descriptor {
    public:
        Descriptor() = default;
        explicit Descriptor(int fd) : fd_(fd) {}
        Descriptor(Descriptor&& other) noexcept;
        Descriptor& operator=(Descriptor&& other) noexcept;
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        ~Descriptor() { Reset(); }
        int Get() const noexcept { return fd_; }
        void Reset() noexcept;

    private:
        int fd_ = -1;
    };

    // Each returns the empty text on success, otherwise the reason.
    std::string Open(int port, int baud);
    std::string Transmit(std::string_view bytes);

    DevicePath devicePath_;
    Descriptor fd_;
    int port_ = 0;
    int baud_ = 0;
};

}  // namespace pos
