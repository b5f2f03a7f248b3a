#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "data/station_settings.h"
#include "platform/printer_device.h"

namespace pos {

// The station's receipt printer, which the cash drawer hangs on: the device
// the settings name (see PrinterName) in the station folder, printing in the
// station's width under the shop's header. One per station, lent by reference
// to whatever prints.
//
// The device is opened for each burst and its name resolved afresh: a printer
// switched off between sales fails only the bursts made while it is off.
class ReceiptPrinter {
public:
    // The settings are read at each use, not copied: the console and each
    // login change them in place while the station runs.
    ReceiptPrinter(const StationSettings& settings, std::filesystem::path stationFolder);
    ReceiptPrinter(const ReceiptPrinter&) = delete;
    ReceiptPrinter& operator=(const ReceiptPrinter&) = delete;

    // The layout width ("32" narrow, anything else wide), for the receipt lines.
    const std::string& Width() const { return settings_.PrinterWidth; }
    bool CutsPaper() const { return settings_.AutoCutPaper; }
    bool PrintsInstantly() const { return pos::PrintsInstantly(settings_); }

    // GBK bytes as the printer takes them.
    // The shop's name, address and telephone in the station's width.
    std::string Header() const;
    // Six line feeds past the tear bar, then the printer reset.
    static std::string FeedAndResetBytes();
    // What ends a ticket on the paper: the feed and reset when the paper is
    // cut, then in instant mode the header of the next receipt.
    std::string TicketEndBytes() const;

    // One printing burst: the device opened, `write` run on it, the device
    // closed (explicitly, so that a failing close is reported too). A
    // PrinterError of any of them escapes; `write` is not run when the open
    // fails, and what it wrote before a failure stays on the paper.
    void Burst(const std::function<void(PrinterDevice&)>& write) const;
    // A burst of one write.
    void Print(std::string_view bytes) const;

    // Writes for a burst of the caller's.
    void WriteHeader(PrinterDevice& port) const;
    // The feed and reset, each line feed written and flushed on its own.
    static void FeedAndReset(PrinterDevice& port);
    // TicketEndBytes, the feed written as FeedAndReset writes it.
    void WriteTicketEnd(PrinterDevice& port) const;
    static void WriteDrawerKick(PrinterDevice& port);

    // Opens the drawer in a burst of its own.
    void OpenDrawer() const;

private:
    const StationSettings& settings_;
    std::filesystem::path stationFolder_;
};

}  // namespace pos
