#include "app/ConsoleProgress.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "boot/PreloadView.h"
#include "core/NotiConst.h"
#include "core/PreloadViewData.h"

namespace host {

std::vector<std::string> ConsoleProgress::ListNotificationInterests() const {
    return {NotiConst::UPDATE_PROGRESS, NotiConst::UPDATE_FINISH};
}

void ConsoleProgress::HandleNotification(const Notification& notification) {
    const auto* data = std::any_cast<std::shared_ptr<PreloadViewData>>(&notification.Body());
    if (!data || !*data) return;
    constexpr int kWidth = 30;
    const float progress = (*data)->progress;
    const int filled = progress > 0 ? std::min(kWidth, static_cast<int>(progress * kWidth + 0.5f)) : 0;
    std::string line = "[";
    line.append(static_cast<size_t>(filled), '#')
        .append(static_cast<size_t>(kWidth - filled), '.')
        .append("] ")
        .append(PreloadView::ProgressText((*data)->label, progress));
    if (line == mLast) return;
    mLast = line;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace host
