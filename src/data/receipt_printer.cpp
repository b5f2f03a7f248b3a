/*
 * Turns the station settings into printer bytes and runs each printing burst on a freshly opened
 * device. Header and TicketEndBytes build output as a string for Print, while WriteHeader,
 * WriteTicketEnd and WriteDrawerKick write the same output straight into a port inside a caller's
 * Burst.
 */
#include "data/receipt_printer.h"

#include <utility>

#include "platform/printer_sequences.h"
#include "platform/receipt_layout.h"

namespace pos {

ReceiptPrinter::ReceiptPrinter(const StationSettings& settings, std::filesystem::path stationFolder)
    : settings_(settings), stationFolder_(std::move(stationFolder)) {}

std::string ReceiptPrinter::Header() const {
    return PrintHeader(settings_.PrinterWidth, settings_.CompanyName, settings_.CompanyAddress,
                       settings_.CompanyTel);
}

std::string ReceiptPrinter::FeedAndResetBytes() {
    // Qualified so the call reaches the free function of the same name instead of recursing into
    // this member.
    return pos::FeedAndResetBytes();
}

std::string ReceiptPrinter::TicketEndBytes() const {
    std::string bytes;
    if (CutsPaper())
        bytes += FeedAndResetBytes();
    if (PrintsInstantly())
        bytes += Header();
    return bytes;
}

void ReceiptPrinter::Burst(const std::function<void(PrinterDevice&)>& write) const {
    PrinterDevice port;
    port.Open(PrinterName(settings_), stationFolder_);
    write(port);
    // After a failed write the destructor closes the device, saying nothing.
    port.Close();
}

void ReceiptPrinter::Print(std::string_view bytes) const {
    // Capturing only the view is enough, because Burst runs the lambda before returning, while the
    // caller's bytes still exist.
    Burst([bytes](PrinterDevice& port) { port.Write(bytes); });
}

void ReceiptPrinter::WriteHeader(PrinterDevice& port) const {
    port.Write(Header());
}

void ReceiptPrinter::FeedAndReset(PrinterDevice& port) {
    pos::FeedAndReset(port);
}

void ReceiptPrinter::WriteTicketEnd(PrinterDevice& port) const {
    if (CutsPaper())
        FeedAndReset(port);
    if (PrintsInstantly())
        WriteHeader(port);
}

void ReceiptPrinter::WriteDrawerKick(PrinterDevice& port) {
    port.Write(DrawerKickBytes());
}

void ReceiptPrinter::OpenDrawer() const {
    Burst([](PrinterDevice& port) {
        WriteDrawerKick(port);
        port.Flush();
    });
}

}  // namespace pos
