/*
 * Writes and reads the small key=value status file the sync process shares with the station, and
 * turns a read status into the sync panel text and a refusal message. WriteSyncStatus emits one
 * line per field and replaces the whole file; ReadSyncStatus parses it back and rejects a file
 * with no state line or with a number that does not parse. StatusPanelText treats a missing
 * status, or one written more than kStatusStaleSeconds ago, as the sync not running. Text fields
 * are flattened to one line on write so the line format holds.
 */
#include "store/sync_status.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/file_replacement.h"

namespace pos::store {
namespace {

// Starting and any other value map to "starting", matching the reader's fallback for an unknown
// name.
const char* StateName(SyncStatus::State s) {
    switch (s) {
        case SyncStatus::State::Online:
            return "online";
        case SyncStatus::State::Offline:
            return "offline";
        case SyncStatus::State::Refused:
            return "refused";
        default:
            return "starting";
    }
}

// Keeps a multi-line error from starting a new key line: "a\nstate=x" becomes "a state=x", which
// the reader keeps whole as the value of last_error because it splits only at the first '='.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    }
    return text;
}

std::string Seconds(double s) {
    // Rounds, and clamps a negative span (a clock behind the writer's) to 0. Below 120 it shows
    // seconds, below 7200 whole minutes, else whole hours, truncated: 7199 gives 119 minutes, 7200
    // gives 2 hours.
    const long long whole = std::llround(std::max(0.0, s));
    if (whole < 120)
        return std::to_string(whole) + " 秒";
    if (whole < 7200)
        return std::to_string(whole / 60) + " 分钟";
    return std::to_string(whole / 3600) + " 小时";
}

// Errors can be long (libpq gives several lines); the panel takes the start.
std::string Shortened(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes)
        return text;
    std::size_t cut = bytes;
    // Steps back while the byte at the cut is a UTF-8 continuation byte, so a cut at 90 landing
    // inside a three-byte character moves to that character's first byte. The appended ellipsis
    // can make the result longer than `bytes`.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut) + "…";
}

}  // namespace

// Wall-clock seconds since 1970 as a double, the scale of written and oldestSale.
double SecondsNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void WriteSyncStatus(const std::filesystem::path& folder, const SyncStatus& status) {
    std::ostringstream out;
    out.precision(15);
    out << "state=" << StateName(status.state) << "\n"
        << "sales_waiting=" << status.salesWaiting << "\n"
        << "goods_waiting=" << status.goodsWaiting << "\n"
        << "oldest_sale=" << (status.oldestSale ? std::to_string(*status.oldestSale) : "") << "\n"
        << "last_error=" << OneLine(status.lastError) << "\n"
        << "problem=" << OneLine(status.problem) << "\n"
        << "restored=" << status.restored << "\n"
        << "set_aside=" << status.setAside << "\n"
        << "written=" << std::to_string(status.written) << "\n"
        << "pid=" << status.pid << "\n";
    const std::string text = out.str();
    // Made new and renamed over the status (a link someone left there is
    // replaced, never followed to a file of theirs), readable by the station
    // whoever runs it on this folder.
    try {
        // Rewritten every few seconds and worthless after a power cut: an idle
        // till must not flush the disk for it.
        ReplaceWholeFile(folder / kStatusFileName, text, {.mode = 0644}, Durability::ReadersOnly);
    } catch (const FileReplacementError&) {
        // A folder it may not write, a full disk: the status goes stale, which the station shows.
    }
}

std::optional<SyncStatus> ReadSyncStatus(const std::filesystem::path& folder) {
    std::ifstream in(folder / kStatusFileName);
    if (!in)
        return std::nullopt;
    SyncStatus status;
    bool any = false;
    std::string line;
    // Lines without '=' are skipped and unknown keys ignored; the value is everything after the
    // first '=', so an error text containing '=' survives. An empty oldest_sale leaves it unset.
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        try {
            if (key == "state") {
                any = true;
                status.state = value == "online"    ? SyncStatus::State::Online
                               : value == "offline" ? SyncStatus::State::Offline
                               : value == "refused" ? SyncStatus::State::Refused
                                                    : SyncStatus::State::Starting;
            } else if (key == "sales_waiting") {
                status.salesWaiting = std::stoll(value);
            } else if (key == "goods_waiting") {
                status.goodsWaiting = std::stoll(value);
            } else if (key == "oldest_sale" && !value.empty()) {
                status.oldestSale = std::stod(value);
            } else if (key == "last_error") {
                status.lastError = value;
            } else if (key == "problem") {
                status.problem = value;
            } else if (key == "restored") {
                status.restored = std::stoll(value);
            } else if (key == "set_aside") {
                status.setAside = std::stoll(value);
            } else if (key == "written") {
                status.written = std::stod(value);
            } else if (key == "pid") {
                status.pid = std::stoll(value);
            }
        } catch (const std::exception&) {
            // One unparseable number discards the whole status rather than returning part of it.
            return std::nullopt;
        }
    }
    // An empty or truncated file with no state line counts as no status.
    if (!any)
        return std::nullopt;
    return status;
}

std::string StatusPanelText(const std::optional<SyncStatus>& status, double now) {
    if (!status || now - status->written > kStatusStaleSeconds)
        return "门店同步：同步程序未运行，销售照常记在本机";
    std::string waiting;
    // The sales count appears whenever anything waits, the goods count only when nonzero, and the
    // lag only when an oldest sale is known.
    if (status->salesWaiting > 0 || status->goodsWaiting > 0) {
        waiting = "，待传销售 " + std::to_string(status->salesWaiting) + " 条";
        if (status->goodsWaiting > 0)
            waiting += "、商品 " + std::to_string(status->goodsWaiting) + " 条";
        if (status->oldestSale)
            waiting += "，滞后 " + Seconds(now - *status->oldestSale);
    }
    std::string notes;
    if (status->restored > 0)
        notes += "；已从门店服务器恢复 " + std::to_string(status->restored) + " 张小票";
    if (status->setAside > 0)
        notes += "；" + std::to_string(status->setAside) + " 张小票与门店的同号小票不同，已另存";
    // Online reads as synced only with nothing waiting; offline shows the last error cut to 90
    // bytes, refused the problem cut to 150.
    switch (status->state) {
        case SyncStatus::State::Online:
            return (waiting.empty() ? "门店同步：已同步" : "门店同步：上传中" + waiting) + notes;
        case SyncStatus::State::Offline:
            return "门店同步：离线" + waiting + "；" + Shortened(status->lastError, 90) + notes;
        case SyncStatus::State::Refused:
            return "门店同步：" + Shortened(status->problem, 150) + waiting + notes;
        default:
            return "门店同步：正在连接" + waiting + notes;
    }
}

std::string RefusalAdvice(const std::optional<SyncStatus>& status, const std::string& till) {
    // Empty unless the status is refused and carries a problem text.
    if (!status || status->state != SyncStatus::State::Refused || status->problem.empty())
        return {};
    std::string advice =
        status->problem + "。\n\n本机的每一笔销售都保存在本机，等待上传，不会丢失。";
    // When the problem names either of these two phrases, the advice stops after the reassurance;
    // otherwise it adds the two choices, both naming `till`.
    if (status->problem.find("pos-store init") != std::string::npos ||
        status->problem.find("升级本机程序") != std::string::npos)
        return advice;
    return advice +
           "请系统管理员二选一：\n"
           "1. 本机是新的一台收银机：在 setup.ini 的 [Store] 中把 Till=" +
           till +
           " 改成门店里没有用过的代码，然后重新启动本程序；\n"
           "2. 本机接替原来的 " +
           till + "：在门店服务器上运行 pos-store replace-till 服务器 " + till + "。";
}

}  // namespace pos::store
