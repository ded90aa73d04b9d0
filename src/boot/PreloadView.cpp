#include "boot/PreloadView.h"

#include <cmath>
#include <memory>

#include "core/PreloadViewData.h"
#include "platform/lua/TypeBuilder.h"

namespace host {

HOST_DESCRIBE(PreloadView) {}

void PreloadView::Start() {
    mText = FindChild<platform::Text>("Progress/Text");
    mProgress = FindChild<platform::Image>("Progress/Slider");
    BaseView::Start();
}

std::string PreloadView::ProgressText(const std::string& label, float progress) {
    if (!(progress >= 0)) return label;  // negative, or not a number
    // A whole-number percentage, halves rounded away from zero.
    const long percent = std::lround(static_cast<double>(progress) * 100);
    return label + "... " + std::to_string(percent) + "%";
}

void PreloadView::CommitData() {
    const auto* data = std::any_cast<std::shared_ptr<PreloadViewData>>(&mData);
    if (!data || !*data) return;
    const PreloadViewData& d = **data;
    if (auto* text = mText.Get()) text->text = ProgressText(d.label, d.progress);
    if (auto* bar = mProgress.Get()) bar->SetFillAmount(d.progress >= 0 ? d.progress : 0);
}

}  // namespace host
