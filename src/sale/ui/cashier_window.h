#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "app/station_environment.h"
#include "data/query.h"
#include "data/station_databases.h"
#include "data/station_settings.h"
#include "data/ticket_number.h"
#include "platform/instance_lock.h"

class QFrame;
class QLabel;
class QLineEdit;
class QTimer;

namespace pos {

class TFormlogin;
class TFormCpos;

// The cashier window: the station's main window. Its creation runs the whole
// start-up; closing it is the shut-down.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(StationEnvironment environment, QWidget* parent = nullptr);
    ~TForm1() override;

    // The start-up. True when a cashier logged in and selling can start; false
    // when the program is to end (ExitCode() says how).
    bool FormCreate();
    int ExitCode() const { return exitCode_; }

    const StationSettings& Settings() const { return settings_; }
    const data::TicketNumber& Ticket() const { return ticket_; }
    data::StationDatabases& Databases() { return databases_; }
    TFormlogin* LoginWindow() const { return login_.get(); }
    TFormCpos* ConsoleWindow() const { return console_.get(); }

    QFrame* Panel1;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label12;
    QLabel* Label5;
    QLabel* Label1;
    QLineEdit* Edit1;
    QTimer* Timer1;

    // Settlement appends through these; opened at the cashier login.
    std::unique_ptr<data::Query> ADOQuery2;
    std::unique_ptr<data::Query> ADOQuery4;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool EndProgram(int exitCode);
    void ReadyForCashier();
    void Timer1Timer();
    void PrintNextHeader();

    StationEnvironment env_;
    data::StationDatabases databases_;
    StationSettings settings_;
    data::TicketNumber ticket_;
    std::optional<InstanceLock> instanceLock_;
    std::unique_ptr<TFormlogin> login_;
    std::unique_ptr<TFormCpos> console_;
    int exitCode_ = 0;
};

}  // namespace pos
