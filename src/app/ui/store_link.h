#pragma once

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

namespace pos {

// The station's side of a store: it starts pos-sync for the station folder,
// starts it again when its status goes stale (killed, crashed), and hands the
// status bar the sync's state once a second. The station never waits for it.
class StoreLink : public QObject {
    Q_OBJECT
public:
    using ShowText = std::function<void(const std::string&)>;

    StoreLink(std::filesystem::path folder, std::filesystem::path settingsFile, ShowText show,
              QObject* parent = nullptr);

    // Starts pos-sync (a second one for the folder exits by itself) and the watch.
    void Start();

    // Called once, the first time the sync says the store refuses this till
    // after this call (the cashier has logged in), with the advice for the box.
    void TellRefusalOnce(std::function<void(const std::string&)> tell, std::string till);

    // Shown after the sync's state for as long as the station runs: a fault
    // of the till's own settings the shop must mend (empty: none).
    void SetStandingWarning(std::string warning) { warning_ = std::move(warning); }

    // The program started: $POS_SYNC_PROGRAM, else pos-sync beside the station
    // program, else pos-sync on the PATH.
    static QString SyncProgram();

private:
    void Launch();
    void Watch();

    std::filesystem::path folder_;
    std::filesystem::path settingsFile_;
    ShowText show_;
    QTimer timer_;
    double launchedAt_ = 0;
    std::function<void(const std::string&)> tellRefusal_;
    std::string till_;
    std::string warning_;
};

}  // namespace pos
