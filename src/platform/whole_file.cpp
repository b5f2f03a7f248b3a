/*
 * Wraps ReplaceWholeFile so callers get text instead of an exception. The result is empty on
 * success; otherwise it holds the failed step's phrase, the file, and the system message for the
 * error code.
 */
#include "platform/whole_file.h"

#include <cstring>

namespace pos {
namespace {

const char* WhatFailed(ReplacementStep step) {
    switch (step) {
        case ReplacementStep::CreateTemporary:
            return "无法在文件夹中建立文件";
        case ReplacementStep::SetMode:
            return "无法设定文件权限";
        case ReplacementStep::SetOwner:
            return "无法把文件交给文件夹的主人";
        case ReplacementStep::Write:
            return "无法写入";
        case ReplacementStep::Replace:
            return "无法替换";
        case ReplacementStep::Sync:
        // Failures in the sync, close and folder-sync steps share the general disk-write phrase
        // returned below.
        case ReplacementStep::Close:
        case ReplacementStep::SyncFolder:
            break;
    }
    return "无法写入磁盘";
}

}  // namespace

std::string WriteWholeFile(const std::filesystem::path& target, const std::string& content,
                           mode_t mode, const std::optional<FileOwner>& owner) {
    try {
        ReplaceWholeFile(target, content, {.mode = mode, .owner = owner});
        return {};
    } catch (const FileReplacementError& e) {
        return std::string(WhatFailed(e.Step())) + " " + e.File().string() + "：" +
               std::strerror(e.code().value());
    }
}

}  // namespace pos
