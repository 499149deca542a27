/*
 * Keeps one process-wide PlatformInfo. instance creates a default one on first use, and install
 * replaces whatever is held.
 */
#include "kesto/platform/platform_info.h"

namespace kesto {

namespace {
std::unique_ptr<PlatformInfo>& installed() {
    static std::unique_ptr<PlatformInfo> info;
    return info;
}
} // namespace

PlatformInfo& PlatformInfo::instance() {
    auto& info = installed();
    if (!info)
        info = std::make_unique<PlatformInfo>();
    return *info;
}

void PlatformInfo::install(std::unique_ptr<PlatformInfo> info) {
    installed() = std::move(info);
}

} // namespace kesto
