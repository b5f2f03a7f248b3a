#include "store/sync_status.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace pos::store {
namespace {

const char* StateName(SyncStatus::State s) {
    switch (s) {
        case SyncStatus::State::Online:
            return "online";
        case SyncStatus::State::Offline:
            return "offline";
        default:
            return "starting";
    }
}

std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    }
    return text;
}

std::string Seconds(double s) {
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
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut) + "…";
}

}  // namespace

double SecondsNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void WriteSyncStatus(const std::filesystem::path& folder, const SyncStatus& status) {
    const std::filesystem::path target = folder / kStatusFileName;
    const std::filesystem::path temporary = folder / (std::string(kStatusFileName) + ".new");
    {
        std::ofstream out(temporary, std::ios::trunc);
        out.precision(15);
        out << "state=" << StateName(status.state) << "\n"
            << "sales_waiting=" << status.salesWaiting << "\n"
            << "goods_waiting=" << status.goodsWaiting << "\n"
            << "oldest_sale=" << (status.oldestSale ? std::to_string(*status.oldestSale) : "")
            << "\n"
            << "last_error=" << OneLine(status.lastError) << "\n"
            << "written=" << std::to_string(status.written) << "\n"
            << "pid=" << status.pid << "\n";
        if (!out.flush())
            return;  // a full disk: the status goes stale, which the station shows
    }
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
}

std::optional<SyncStatus> ReadSyncStatus(const std::filesystem::path& folder) {
    std::ifstream in(folder / kStatusFileName);
    if (!in)
        return std::nullopt;
    SyncStatus status;
    bool any = false;
    std::string line;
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
                                                    : SyncStatus::State::Starting;
            } else if (key == "sales_waiting") {
                status.salesWaiting = std::stoll(value);
            } else if (key == "goods_waiting") {
                status.goodsWaiting = std::stoll(value);
            } else if (key == "oldest_sale" && !value.empty()) {
                status.oldestSale = std::stod(value);
            } else if (key == "last_error") {
                status.lastError = value;
            } else if (key == "written") {
                status.written = std::stod(value);
            } else if (key == "pid") {
                status.pid = std::stoll(value);
            }
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (!any)
        return std::nullopt;
    return status;
}

std::string StatusPanelText(const std::optional<SyncStatus>& status, double now) {
    if (!status || now - status->written > kStatusStaleSeconds)
        return "门店同步：同步程序未运行，销售照常记在本机";
    std::string waiting;
    if (status->salesWaiting > 0 || status->goodsWaiting > 0) {
        waiting = "，待传销售 " + std::to_string(status->salesWaiting) + " 条";
        if (status->goodsWaiting > 0)
            waiting += "、商品 " + std::to_string(status->goodsWaiting) + " 条";
        if (status->oldestSale)
            waiting += "，滞后 " + Seconds(now - *status->oldestSale);
    }
    switch (status->state) {
        case SyncStatus::State::Online:
            return waiting.empty() ? "门店同步：已同步" : "门店同步：上传中" + waiting;
        case SyncStatus::State::Offline:
            return "门店同步：离线" + waiting + "；" + Shortened(status->lastError, 90);
        default:
            return "门店同步：正在连接" + waiting;
    }
}

}  // namespace pos::store
