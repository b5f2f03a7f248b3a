#include "app/ui/station.h"

#include "access/ui/login_window.h"
#include "app/printer_check.h"
#include "app/sales_purge.h"
#include "app/ui/login_loop.h"
#include "app/ui/store_link.h"
#include "backoffice/ui/console_window.h"
#include "data/database_error.h"
#include "data/database_failure_text.h"
#include "data/ini_file.h"
#include "platform/failure_text.h"
#include "platform/message_boxes.h"
#include "platform/ui/window_lookup.h"
#include "cashier/ui/cashier_window.h"
#include "store/password_exposure.h"
#include "store/store_settings.h"
#include "store/sync_status.h"
#include "store/till_handshake.h"
#include "store/till_identity.h"
#include "store/till_store_tables.h"

namespace pos {

Station::Station(StationEnvironment environment) : env_(std::move(environment)) {}

Station::~Station() = default;

bool Station::EndProgram(int exitCode) {
    exitCode_ = exitCode;
    return false;
}

bool Station::StartUp() {
    // A second copy ends before it shows anything, splash included.
    instanceLock_ = InstanceLock::TryAcquire(env_.instanceLockFile);
    if (!instanceLock_)
        return EndProgram(0);

    if (env_.showSplash)
        env_.showSplash();

    if (PrinterCheckSaysQuit())
        return EndProgram(0);
    if (!OpenDatabases())
        return EndProgram(1);

    IniFile ini(FindSettingsFile(env_.programDir));
    settings_ = LoadStationSettings(ini);

    // Before the counter is read: a sales file that went back in time is set
    // forward past what the store already holds of this till.
    JoinStore(ini);
    if (!LoadTicketNumber())
        return EndProgram(1);

    window_ = std::make_unique<CashierWindow>(env_, databases_, settings_, ticket_,
                                              [this] { ShutDown(); });
    if (inStore_) {
        storeLink_ = std::make_unique<StoreLink>(
            env_.workDir, FindSettingsFile(env_.programDir),
            [window = window_.get()](const std::string& text) { window->ShowStoreStatus(text); });
        const std::filesystem::path settingsFile = FindSettingsFile(env_.programDir);
        storeLink_->SetStandingWarning(store::ExposedPasswordWarning(
            settingsFile, store::ReadStoreSetting(ini).settings.server));
        storeLink_->Start();
    }
    if (!LoginLoopEndsWithCashier())
        return EndProgram(0);
    if (inStore_)
        SayOnceWhyTheStoreRefuses(ini);

    const IniFile atLogin(FindSettingsFile(env_.programDir));
    ReadDisplaySettings(atLogin, settings_);
    ReadDeviceSettings(atLogin, settings_);
    window_->StartSelling();
    return true;
}

bool Station::PrinterCheckSaysQuit() {
    // The settings are not loaded yet: only the device the receipts go to is read.
    StationSettings devices;
    ReadDeviceSettings(IniFile(FindSettingsFile(env_.programDir)), devices);
    std::optional<std::string> question = NoPrinterQuestion(PrinterName(devices), env_.workDir);
    if (!question)
        return false;
    BoxAnswer answer = env_.boxes->Show({"警告", *question, BoxIcon::Warning, BoxButtons::YesNo});
    return answer == BoxAnswer::Yes;
}

bool Station::OpenDatabases() {
    try {
        data::OpenStationDatabases(databases_, env_.workDir);
        return true;
    } catch (const data::DatabaseError& e) {
        env_.boxes->Error("错误", "连接数据库错误!");
        env_.boxes->Error("错误", e.what());  // which file, and why
        return false;
    }
}

bool Station::LoadTicketNumber() {
    std::optional<TicketNumber> next;
    try {
        next = LoadNextTicketNumber(databases_.sales);
    } catch (const data::DatabaseError&) {
        next.reset();
    }
    if (!next) {
        env_.boxes->Error("错误", "初始化票号出错,程序即将退出!");
        return false;
    }
    ticket_ = *next;
    return true;
}

void Station::JoinStore(const IniFile& ini) {
    const store::StoreSetting store = store::ReadStoreSetting(ini);
    if (store.kind == store::StoreSetting::Kind::None)
        return;
    if (store.kind == store::StoreSetting::Kind::Broken) {
        env_.boxes->Show({"警告", store.problem, BoxIcon::Warning, BoxButtons::Ok});
        return;
    }
    try {
        store::RecordChangesForStore(databases_.goods, databases_.sales);
        store::EnsureTillIdentity(databases_.goods, databases_.sales, env_.workDir,
                                  store.settings.till);
        store::ContinueNumberingFromMemory(databases_.goods, databases_.sales);
        inStore_ = true;
    } catch (const data::DatabaseError& e) {
        env_.boxes->Error("错误",
                          MessageWithReason("本机这次不与门店同步，销售照常记在本机。", e.what()));
    }
}

void Station::SayOnceWhyTheStoreRefuses(const IniFile& ini) {
    if (!storeLink_)
        return;
    // Now, if the sync has already asked the store, else as soon as it has.
    storeLink_->TellRefusalOnce(
        [boxes = env_.boxes](const std::string& advice) {
            boxes->Show({"警告", advice, BoxIcon::Warning, BoxButtons::Ok});
        },
        store::ReadStoreSetting(ini).settings.till);
}

bool Station::LoginLoopEndsWithCashier() {
    // Both are the cashier window's children, as every window of the station.
    login_ = std::make_unique<LoginWindow>(databases_.sales, *env_.boxes, window_.get());
    console_ = std::make_unique<ConsoleWindow>(databases_, settings_, env_.programDir, *env_.boxes,
                                               window_.get());
    LoginLoopEnd end = LoginLoop(
        *login_, *console_,
        [this] { console_->FillConsoleFromSettings(IniFile(FindSettingsFile(env_.programDir))); },
        [this] {
            if (QWidget* w = FindTopLevelWindowByTitle(window_->windowTitle()))
                w->activateWindow();
        });
    // Neither window is needed again in this run, whichever way the loop ended.
    console_.reset();
    login_.reset();
    return end == LoginLoopEnd::Cashier;
}

void Station::ShutDown() {
    instanceLock_.reset();
    storeLink_.reset();
    try {
        // Old sales leave this till only; the store keeps its copy.
        if (inStore_)
            store::StopRecordingSales(databases_.sales);
        PurgeOldSales(databases_.sales, ReadKeepDays(IniFile(FindSettingsFile(env_.programDir))),
                      env_.now());
    } catch (const std::exception& e) {
        // The purge is one transaction: on a failure every ticket stays whole.
        env_.boxes->Error("错误", MessageWithReason("过期的销售数据这次没有删除，所有单据保持原样，"
                                                    "下次退出时再删除。",
                                                    e.what()));
    }
    try {
        // A copy to restore by hand should the sales file ever be damaged.
        data::BackUpDatabase(databases_.sales, env_.workDir / data::kSalesCopyFileName);
    } catch (const std::exception& e) {
        env_.boxes->Error("错误", e.what());
    }
}

}  // namespace pos
