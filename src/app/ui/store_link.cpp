/*
 * Keeps a detached pos-sync process running for one station folder and turns its status file into
 * status-bar text. Start launches it and begins a one-second timer. On each tick, Watch reads the
 * status and relaunches the process when the status is missing or stale and the last launch is
 * over 20 seconds old. It then shows the panel text with any standing warning. Once
 * TellRefusalOnce has armed a callback, Watch hands it the store's refusal advice the first time a
 * fresh status yields any.
 */
#include "app/ui/store_link.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "store/sync_status.h"

namespace pos {
namespace {

// Long enough for a pos-sync just started to write its first status.
constexpr double kRelaunchSeconds = 20;

QString Q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

}  // namespace

StoreLink::StoreLink(std::filesystem::path folder, std::filesystem::path settingsFile,
                     ShowText show, QObject* parent)
    : QObject(parent),
      folder_(std::move(folder)),
      settingsFile_(std::move(settingsFile)),
      show_(std::move(show)) {
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, [this] { Watch(); });
}

QString StoreLink::SyncProgram() {
    const QString configured = QProcessEnvironment::systemEnvironment().value("POS_SYNC_PROGRAM");
    if (!configured.isEmpty())
        return configured;
    const QString beside = QCoreApplication::applicationDirPath() + "/pos-sync";
    return QFileInfo(beside).isExecutable() ? beside : QString("pos-sync");
}

void StoreLink::Start() {
    Launch();
    Watch();
    timer_.start();
}

void StoreLink::Launch() {
    // Stamped before the start is attempted, so even a failed start waits kRelaunchSeconds before
    // the next try.
    launchedAt_ = store::SecondsNow();
    // Detached: it keeps sending what waits even when the station has ended.
    QProcess::startDetached(SyncProgram(), {Q(folder_), "--settings", Q(settingsFile_), "--log",
                                            Q(folder_ / "pos-sync.log")});
}

void StoreLink::Watch() {
    const double now = store::SecondsNow();
    const std::optional<store::SyncStatus> status = store::ReadSyncStatus(folder_);
    // Missing and old statuses both count as stale. For example, after a launch at t=100 with no
    // status, a tick at t=110 waits, while a tick at t=121 launches again.
    const bool stale = !status || now - status->written > store::kStatusStaleSeconds;
    if (stale && now - launchedAt_ > kRelaunchSeconds)
        Launch();
    if (show_) {
        const std::string text = store::StatusPanelText(status, now);
        show_(warning_.empty() ? text : text + "　" + warning_);
    }
    // Only a fresh status is trusted for the refusal, so old advice is never told.
    if (tellRefusal_ && !stale) {
        const std::string advice = store::RefusalAdvice(status, till_);
        if (!advice.empty()) {
            // The callback is taken out and cleared before it runs. A moved-from std::function is
            // unspecified, and a Watch running while tell is still busy must find nothing left to
            // tell.
            auto tell = std::move(tellRefusal_);
            tellRefusal_ = nullptr;
            tell(advice);
        }
    }
}

void StoreLink::TellRefusalOnce(std::function<void(const std::string&)> tell, std::string till) {
    tellRefusal_ = std::move(tell);
    till_ = std::move(till);
    // Checking at once tells a refusal the sync already knows without waiting for the next tick.
    Watch();
}

}  // namespace pos
