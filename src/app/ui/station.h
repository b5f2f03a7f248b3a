#pragma once

#include <memory>
#include <optional>

#include "data/ini_file.h"
#include "data/station_databases.h"
#include "data/station_settings.h"
#include "ticket_core/ticket_number.h"
#include "platform/instance_lock.h"
#include "platform/station_environment.h"

namespace pos {

class CashierWindow;
class StoreLink;
class ConsoleWindow;
class LoginWindow;

// The station program from start-up to shut-down. It holds the instance lock,
// the databases, the settings and the ticket number for as long as the program
// runs, and lends them to the cashier window, which only sells.
class Station {
public:
    explicit Station(StationEnvironment environment);
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // The start-up: instance lock, splash, printer check, databases, settings,
    // ticket number, then the login loop. True when a cashier logged in and the
    // cashier window is ready to sell; false when the program is to end
    // (ExitCode() says how).
    bool StartUp();
    int ExitCode() const { return exitCode_; }

    // The cashier window; exists once the ticket number is loaded.
    CashierWindow* Window() const { return window_.get(); }
    const StationSettings& Settings() const { return settings_; }
    const TicketNumber& Ticket() const { return ticket_; }
    data::StationDatabases& Databases() { return databases_; }
    // The login loop's windows, released when the loop ends.
    LoginWindow* Login() const { return login_.get(); }
    ConsoleWindow* Console() const { return console_.get(); }

private:
    bool EndProgram(int exitCode);
    bool PrinterCheckSaysQuit();
    bool OpenDatabases();
    bool LoadTicketNumber();
    // A till of a store records its changes for the store; a [Store] section
    // that cannot be used is said once, and the till sells on its own.
    void JoinStore(const IniFile& ini);
    // A till the store refuses (its code is another's) is told once, at the
    // login or as soon as the sync knows, with what the administrator can do.
    void SayOnceWhyTheStoreRefuses(const IniFile& ini);
    // True when a cashier logged in.
    bool LoginLoopEndsWithCashier();
    // The cashier said yes to quitting: the lock goes, old sales are purged and
    // the sales file is copied. A failure of either is shown and the rest goes on.
    void ShutDown();

    StationEnvironment env_;
    data::StationDatabases databases_;
    StationSettings settings_;
    TicketNumber ticket_;
    std::optional<InstanceLock> instanceLock_;
    // Declared after what they borrow, so they go first; the login windows
    // before the cashier window that is their parent.
    std::unique_ptr<CashierWindow> window_;
    std::unique_ptr<LoginWindow> login_;
    std::unique_ptr<ConsoleWindow> console_;
    std::unique_ptr<StoreLink> storeLink_;
    bool inStore_ = false;
    int exitCode_ = 0;
};

}  // namespace pos
