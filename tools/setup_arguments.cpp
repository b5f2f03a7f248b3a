/*
 * Turns pos-setup's argument words into a SetupArguments that says whether to create a folder,
 * print help or refuse with a one-line reason. ParseSetupArguments first collects the folder and
 * the raw option values in one pass, taking a value either from "--option=VALUE" or from the next
 * word. It then checks the printer, display and baud rate in that order, and only after that
 * applies help. The first problem found wins, and a refusal carries no folder or options. Device
 * paths are made absolute against the cwd the caller passes in.
 */
#include "setup_arguments.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/gbk.h"

namespace pos::tools {
namespace {

namespace fs = std::filesystem;

// The only display speeds accepted. BaudRate compares the text exactly, so "09600" and "9600.0"
// are refused.
constexpr std::array kBaudRates = {1200, 2400, 4800, 9600};

SetupArguments Refusal(std::string problem) {
    SetupArguments refused;
    refused.action = SetupArguments::Action::Refuse;
    refused.problem = std::move(problem);
    return refused;
}

std::optional<int> BaudRate(const std::string& text) {
    for (int rate : kBaudRates) {
        if (text == std::to_string(rate))
            return rate;
    }
    return std::nullopt;
}

// Why the device path cannot be used, or "" when it can. The printer's goes
// into a link; the display's into a line of the GBK setup.ini.
std::string DeviceProblem(const std::string& option, const std::string& device, bool intoSetupIni) {
    // Checks run in order: empty, then control characters, then, for setup.ini only, that the name
    // is valid UTF-8 and survives a round trip through GBK unchanged.
    if (device.empty())
        return option + " needs a device, for example " + option +
               (option == "--printer" ? " /dev/usb/lp0" : " /dev/ttyUSB0");
    // Bytes below 0x20 and DEL count as control characters. Bytes of 0x80 and above do not, so
    // non-ASCII names pass this step.
    if (std::any_of(device.begin(), device.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return option + ": the device name holds a control character";
    // A character GBK cannot hold comes back altered from the round trip, so comparing with the
    // original catches it.
    if (intoSetupIni && (!IsValidUtf8(device) || FromGbk(ToGbk(device)) != device))
        return option + ": the device name " + device + " cannot be written in setup.ini (GBK)";
    return "";
}

// A relative name is joined to cwd and normalized: "lp0" with cwd /dev/usb gives /dev/usb/lp0. An
// absolute name is kept exactly as typed.
fs::path Absolute(const std::string& device, const fs::path& cwd) {
    fs::path path(device);
    return path.is_absolute() ? path : (cwd / path).lexically_normal();
}

}  // namespace

SetupArguments ParseSetupArguments(const std::vector<std::string>& arguments, const fs::path& cwd) {
    SetupArguments parsed;
    bool help = false;
    // Each holds the value seen so far, if any, so that a second occurrence can be refused.
    std::optional<std::string> dir, printer, display, baud;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        std::optional<std::string> value;
        // Only words starting with "--" are split, and at the first '=': "--printer=/dev/a=b"
        // gives the value "/dev/a=b".
        if (argument.starts_with("--")) {
            if (std::size_t eq = argument.find('='); eq != std::string::npos) {
                value = argument.substr(eq + 1);
                argument.resize(eq);
            }
        }
        std::optional<std::string>* slot = nullptr;
        if (argument == "--printer")
            slot = &printer;
        else if (argument == "--display")
            slot = &display;
        else if (argument == "--baud")
            slot = &baud;

        if (slot != nullptr) {
            if (!value) {
                // "--printer --demo" is a forgotten device, not a device named "--demo".
                if (i + 1 == arguments.size() || arguments[i + 1].starts_with("--"))
                    return Refusal(argument + " needs a value");
                value = arguments[++i];
            }
            // The duplicate check applies whether the option was given as "--x=V" or as "--x V".
            if (*slot)
                return Refusal(argument + " is given twice");
            *slot = *value;
        } else if (value) {
            return Refusal("unknown option " + arguments[i]);
        } else if (argument == "--demo") {
            parsed.options.demo = true;
        } else if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument.starts_with("-")) {
            return Refusal("unknown option " + argument);
        } else if (dir) {
            return Refusal("one folder only, not both " + *dir + " and " + argument);
        } else {
            dir = argument;
        }
    }
    if (printer) {
        // The printer path only becomes a symlink target, so the GBK check is skipped for it.
        if (std::string problem = DeviceProblem("--printer", *printer, false); !problem.empty())
            return Refusal(problem);
        parsed.options.printer = Absolute(*printer, cwd);
    }
    if (display) {
        if (std::string problem = DeviceProblem("--display", *display, true); !problem.empty())
            return Refusal(problem);
        parsed.options.display = Absolute(*display, cwd);
    }
    // Checked after the display. Without --baud, options.baud keeps its default.
    if (baud) {
        if (!display)
            return Refusal("--baud sets the customer display's speed: it needs --display DEVICE");
        std::optional<int> rate = BaudRate(*baud);
        if (!rate)
            return Refusal("--baud " + *baud + ": the display takes 1200, 2400, 4800 or 9600");
        parsed.options.baud = *rate;
    }
    // Help is decided only after all the checks, so "--help --baud 300" is still refused. With
    // help set, a missing folder does not matter.
    if (help) {
        parsed.action = SetupArguments::Action::Help;
        return parsed;
    }
    // An empty folder word, as from pos-setup "", is refused like a missing one.
    if (!dir || dir->empty())
        return Refusal("no station folder given: pos-setup DIR");
    parsed.dir = *dir;
    return parsed;
}

std::string SetupUsageText() {
    return "usage: pos-setup DIR [--demo] [--printer DEVICE] [--display DEVICE [--baud RATE]]\n"
           "  Creates the station folder DIR (and its parents): setup.ini, J3001997.mdb,\n"
           "  LXdata.mdb and lpt1. It refuses, touching nothing, when DIR holds any of them.\n"
           "  Start the station there with: pos-station --folder DIR\n"
           "\n"
           "  --demo             adds a few hundred goods to sell at once\n"
           "  --printer DEVICE   the receipt printer (and the cash drawer behind it), for\n"
           "                     example /dev/usb/lp0: lpt1 becomes a link to DEVICE.\n"
           "                     Without it lpt1 is a plain file that collects the bytes.\n"
           "                     The user of the station must be in group lp.\n"
           "  --display DEVICE   the customer display's serial port, for example\n"
           "                     /dev/ttyUSB0: setup.ini gets [Devices] Com1=DEVICE and\n"
           "                     [ClientLED] Port=Com1. Without it there is no display.\n"
           "                     The user of the station must be in group dialout.\n"
           "  --baud RATE        the display's speed: 1200, 2400, 4800 or 9600 (default 9600);\n"
           "                     only with --display\n"
           "  --help             this text\n"
           "\n"
           "  A DEVICE that is not there yet (a USB printer plugged in later) is only warned "
           "about.\n";
}

}  // namespace pos::tools
